// The optimizer repairs a detuned real design: the two-way example with every capacitor and coil
// doubled and every part marked, resistors and capacitors fixed to E12 as the optimizer window
// offers it; and started from the example itself, it stops where it started. The benchmark
// optimizer_repair_bench runs all examples at 250 points to their end; these are the bounded
// versions on a reduced grid.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

#include <gtest/gtest.h>

#include "engine/calc_thread.h"
#include "engine/example_projects.h"
#include "optimizer/opti_eseries.h"
#include "optimizer/opti_fixpart.h"
#include "optimizer/opti_host.h"
#include "optimizer/opti_thread.h"
#include "optimizer/rating_params.h"

namespace sonora {
namespace {

using namespace std::chrono_literals;

constexpr int kGridPoints = 60;                 // reduced grid, 37 points from 200 Hz to 15 kHz
constexpr auto kRunLimit = 150s;                // the bound: the run is stopped after this
constexpr double kLow = 200.0, kHigh = 15000.0; // Hz
constexpr double kNoteMargin = 1.10;            // the repaired Note within 10 % of the design's
constexpr double kRepairedSpread = 6.0;         // dB: on axis within ±3 dB again
constexpr double kStoppingPoint = 0.03;         // a shipped design: a run moves its Note less

TBewertungsparameter defaultParameters(const TProjekt& p) {
    return HoleAlleBewPara(RatingSliders{}, fgangWeightsFromSliders(WeightSliders{}),
                           InitArbeitsfreqs({}, p), p.nChassis);
}

struct Rated {
    double note;
    double spread; // dB, on axis from 200 Hz to 15 kHz
};

Rated rate(const TProjekt& p) {
    TCalcThread::Options o;
    o.isOptimizeThread = true;
    o.pause = 0ms;
    o.lowerPriority = false;
    TCalcThread calc(o);
    const TBewertungsparameter para = defaultParameters(p);
    TBewertungen grades{};
    calc.rating = [&](TCalcThread& c) { BewerteErgebnisse(*c.Res, *c.aktProjekt, para, grades); };
    calc.requestCalcNew(p);
    EXPECT_TRUE(calc.waitUntilIdle(60s));
    return {grades.Note, onAxisSpread(*calc.Res, kLow, kHigh)};
}

// Fixes resistors and capacitors to E12 and keeps the optimizer's coil values, like the command
// line with --resistors E12 --capacitors E12.
class E12Host : public OptiHost {
public:
    explicit E12Host(const TBewertungsparameter& para) : para_(para) {}
    TBewertungsparameter HoleAlleBewPara() override { return para_; }
    void UpdatePercentage(int) override {}
    void Noten2Memo(const TBewertungen& grades, const TResult&) override {
        if (displays++ == 0) {
            start = grades.Note;
        }
    }
    void Choosefixpart(TPart& part) override {
        if (part.typ == kPartResistor || part.typ == kPartCapacitor) {
            EXPECT_TRUE(roundFixpartToSeries(part, FixChoice::E12, FixChoice::E12));
        }
        ++fixedParts;
    }
    void ShowOptimizeReady() override { ready = true; }
    int displays = 0;
    int fixedParts = 0;
    double start = 0;
    bool ready = false;

private:
    TBewertungsparameter para_;
};

// The end of a run: the best design, whether the run ended by itself, its complete passes.
struct RunEnd {
    std::unique_ptr<TProjekt> best;
    bool endedByItself = false;
    int passes = 0;
};

// Runs the optimizer from `start` with its marks until it ends by itself, or stops it after
// kRunLimit. False when the run or a run object does not come to rest.
bool runToEnd(const TProjekt& start, const TBewertungsparameter& para, E12Host& host, RunEnd& end) {
    TOptiThread::Options o;
    o.host = &host;
    o.lowerPriority = false;
    TOptiThread thread(o);
    auto seed = std::make_unique<TResult>();
    auto seedStages = std::make_unique<TCalcStruct>();
    thread.start(start, *seed, *seedStages, para);
    end.endedByItself = thread.waitUntilIdle(kRunLimit);
    if (!end.endedByItself) {
        std::printf("stopped after %lld s\n", static_cast<long long>(kRunLimit.count()));
        thread.requestStop();
        if (!thread.waitUntilIdle(120s)) {
            return false;
        }
    }
    for (int k = 0; k < TOptiThread::kRunObjects; ++k) {
        if (!thread.waitRunObjectIdle(k, 60s)) {
            return false;
        }
    }
    end.best = std::make_unique<TProjekt>(*thread.runObject(TOptiThread::kBest).calc->newProjekt);
    end.passes = thread.completedPasses();
    return true;
}

TEST(OptiRepair, TwoWayWithEveryCapacitorAndCoilDoubledComesBack) {
    auto design = std::make_unique<TProjekt>();
    buildTwoWayExample(*design, kGridPoints);
    const Rated own = rate(*design);
    auto detuned = std::make_unique<TProjekt>(*design);
    detuneAndMarkNetwork(*detuned, 2.0);
    int marked = 0;
    for (const TPart& part : detuned->amp[0].weiche) {
        marked += part.bOptimize ? 1 : 0;
    }
    ASSERT_EQ(marked, 7); // woofer coil, capacitor and RC shunt; the dome's capacitor and pad

    const TBewertungsparameter para = defaultParameters(*detuned);
    E12Host host(para);
    RunEnd end;
    ASSERT_TRUE(runToEnd(*detuned, para, host, end));
    const bool endedByItself = end.endedByItself;
    const TProjekt& best = *end.best;
    const Rated repaired = rate(best);
    std::printf("Note design %.4f, detuned %.4f, repaired %.4f after %d passes; spread %.2f dB "
                "(design %.2f dB)\n",
                own.note, host.start, repaired.note, end.passes, repaired.spread, own.spread);
    // The doubled network moves the woofer's roll-off an octave down (about 8 dB spread on axis,
    // the Note about 25 % worse than the design's): the run's task is to come back level with it.
    EXPECT_GE(host.displays, 2);
    EXPECT_LE(repaired.note, kNoteMargin * own.note);
    EXPECT_LE(repaired.spread, kRepairedSpread);
    // A run that ended by itself has fixed every part: resistors and capacitors lie on E12.
    for (const TPart& part : best.amp[0].weiche) {
        if (!endedByItself) {
            break;
        }
        if (part.typ == kPartResistor || part.typ == kPartCapacitor) {
            EXPECT_DOUBLE_EQ(part.value, roundToSeries(part.value, ESeries::E12)) << part.value;
        }
    }
}

// The shipped two-way sits where the optimizer stops: started from the example itself with every
// part marked, the run ends by itself and moves the Note by less than 3 %. (The design before this
// one, a steeper tweeter filter with a 1 mH woofer coil, lost 12 % of its Note to such a run; the
// benchmark optimizer_repair_bench checks every multi-way example at 250 points.)
TEST(OptiRepair, TwoWayAsShippedIsWhereTheOptimizerStops) {
    auto design = std::make_unique<TProjekt>();
    buildTwoWayExample(*design, kGridPoints);
    const Rated own = rate(*design);
    auto marked = std::make_unique<TProjekt>(*design);
    detuneAndMarkNetwork(*marked, 1.0);
    const TBewertungsparameter para = defaultParameters(*marked);
    E12Host host(para);
    RunEnd end;
    ASSERT_TRUE(runToEnd(*marked, para, host, end));
    const Rated after = rate(*end.best);
    std::printf("Note shipped %.4f, after the run %.4f (%d passes)\n", own.note, after.note,
                end.passes);
    EXPECT_TRUE(end.endedByItself);
    EXPECT_NEAR(host.start, own.note, 1e-9 * own.note); // the run started from the example
    EXPECT_LT(std::abs(after.note - own.note), kStoppingPoint * own.note);
}

} // namespace
} // namespace sonora
