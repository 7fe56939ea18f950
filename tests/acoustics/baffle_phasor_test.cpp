#include "acoustics/baffle_phasor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

namespace sonora {
namespace {

// Σ w·e^(-jks) against std::complex, on the fast path and on the library path for phases beyond
// the fast reduction.
TEST(BafflePhasor, SumsMatchTheDirectFormula) {
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> length(-0.5, 3.0), weight(-0.01, 0.02);
    for (const int count : {0, 1, 7, 8, 9, 960}) {
        std::vector<double> s(count), w(count);
        double maxAbs = 0.0, sumAbsW = 0.0;
        for (int i = 0; i < count; ++i) {
            s[i] = length(rng);
            w[i] = weight(rng);
            maxAbs = std::max(maxAbs, std::abs(s[i]));
            sumAbsW += std::abs(w[i]);
        }
        for (const double k : {0.0, 0.37, 365.0, 1e7}) {
            std::complex<double> expected = 0.0;
            double expectedCos = 0.0;
            for (int i = 0; i < count; ++i) {
                expected += w[i] * std::exp(std::complex<double>(0.0, -k * s[i]));
                expectedCos += w[i] * std::cos(k * s[i]);
            }
            const Complex e = phasorSum(s.data(), w.data(), count, k, maxAbs);
            EXPECT_NEAR(e.re, expected.real(), 1e-14 * (1.0 + sumAbsW)) << count << " " << k;
            EXPECT_NEAR(e.im, expected.imag(), 1e-14 * (1.0 + sumAbsW)) << count << " " << k;
            EXPECT_NEAR(cosineSum(s.data(), w.data(), count, k, maxAbs), expectedCos,
                        1e-14 * (1.0 + sumAbsW));
        }
    }
}

// The sums in eight partial sums, written out one element at a time: whichever copy of the kernel
// the processor runs (AVX-512, AVX2, baseline), it must give these bits, so that a run gives the
// same result on every machine and a worker pool cannot change it either. A fused multiply-add or
// a reordered sum in one of the copies fails here.
TEST(BafflePhasor, EveryCopyOfTheKernelGivesThePlainLaneSumsBitForBit) {
    constexpr int kLanes = 8;
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> length(-1.2, 1.2), weight(-0.02, 0.02);
    std::vector<double> s(960), w(960);
    for (std::size_t i = 0; i < s.size(); ++i) {
        s[i] = length(rng);
        w[i] = weight(rng);
    }
    int differing = 0;
    for (const int count : {1, 8, 13, 600, 959, 960}) {
        for (double k = 0.05; k < 400.0; k *= 1.07) { // rad/m, up to 22 kHz
            double laneCos[kLanes] = {}, laneSin[kLanes] = {};
            int i = 0;
            for (; i + kLanes <= count; i += kLanes) {
                for (int l = 0; l < kLanes; ++l) {
                    double sn, cs;
                    fastSinCos(k * s[i + l], sn, cs);
                    laneCos[l] += w[i + l] * cs;
                    laneSin[l] += w[i + l] * sn;
                }
            }
            for (; i < count; ++i) {
                double sn, cs;
                fastSinCos(k * s[i], sn, cs);
                laneCos[0] += w[i] * cs;
                laneSin[0] += w[i] * sn;
            }
            double sumCos = 0.0, sumSin = 0.0;
            for (int l = 0; l < kLanes; ++l) {
                sumCos += laneCos[l];
                sumSin += laneSin[l];
            }
            const Complex expected{sumCos, -sumSin};
            const Complex e = phasorSum(s.data(), w.data(), count, k, 1.2);
            const double c = cosineSum(s.data(), w.data(), count, k, 1.2);
            differing += std::memcmp(&e, &expected, sizeof e) != 0;
            differing += std::memcmp(&c, &sumCos, sizeof c) != 0;
        }
    }
    EXPECT_EQ(differing, 0);
}

} // namespace
} // namespace sonora
