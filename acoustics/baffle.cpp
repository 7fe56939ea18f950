#include "acoustics/baffle.h"

#include <cmath>
#include <memory>
#include <vector>

#include "acoustics/baffle_driver_table.h"
#include "acoustics/baffle_edges.h"
#include "acoustics/baffle_paths.h"
#include "acoustics/baffle_test_enclosures.h"
#include "acoustics/baffle_turns.h"
#include "model/physics.h"
#include "storage/latin1.h"

namespace sonora {

namespace {

// Check messages (UTF-8 here, Latin-1 in the text). Each ends with a blank so they can follow one
// another.
const char kMsgDiameter[] = "Maß d auf Schallwand muss >= 0 sein. ";
const char kMsgBevels[] = "Maße e, f, g, und i auf Schallwand müssen >= 0 sein. ";
const char kMsgDimensions[] = "Maße a, b, c und h auf Schallwand müssen > 0 sein. ";
const char kMsgPosition[] = "Chassisposition auf der Schallwand geometrisch nicht möglich. ";
const char kMsgUnknown[] = "Unbekannter Fehler.";

constexpr double kDiameterGuard = 1e-10; // m
constexpr std::size_t kErrorLength = 3;  // a text this long is a message
constexpr int kMergeEvery = 5;           // merge the path lists on every fifth grid row ...
constexpr int kMergeRow = 4;             // ... namely those with index mod 5 = 4
// Directions in front of the baffle plane, behind it, and in it.
constexpr int kLastFrontRing = 12;
constexpr int kLastBehind = 21;
constexpr int kLastInPlane = 29;
constexpr double kEdgeShare = 0.5; // the edge sources radiate half of the 90° sound
// Measured directional responses are smoothed over 2.5 relative steps of the grid.
constexpr double kMeasuredSmoothing = 2.5;

// Main radiation directions that turn the pattern (0 is to the front).
constexpr int kRadiatesBack = 1;
constexpr int kRadiatesLeft = 2;
constexpr int kRadiatesRight = 3;
constexpr int kRadiatesUp = 4;
constexpr int kRadiatesDown = 5;

bool anyEdge(const TSchallwand& sw) {
    return sw.beugl || sw.beugr || sw.beugo || sw.beugu;
}

// The checks of the baffle geometry; NaN fails every check it takes part in.
std::string checkBaffle(const TSchallwand& sw) {
    std::string text;
    if (!(sw.swd >= 0.0)) {
        text += utf8ToLatin1(kMsgDiameter);
    }
    if (!(sw.swe >= 0.0 && sw.swf >= 0.0 && sw.swg >= 0.0 && sw.swi >= 0.0)) {
        text += utf8ToLatin1(kMsgBevels);
    }
    if (sw.direction >= 0 && anyEdge(sw)) {
        if (!(sw.swa > 0.0 && sw.swb > 0.0 && sw.swc > 0.0 && sw.swh > 0.0)) {
            text += utf8ToLatin1(kMsgDimensions);
        }
        // The outlet circle must stay on the flat front, clear of every bevel.
        const double r = (sw.swd + kDiameterGuard) / 2.0;
        const bool fits = r + sw.swi <= sw.swa && r + sw.swe <= sw.swc &&
                          r + sw.swa <= sw.swh - sw.swg && r + sw.swc <= sw.swb - sw.swf;
        if (!fits) {
            text += utf8ToLatin1(kMsgPosition);
        }
    }
    return text;
}

void fillTiny(BaffleResponse& out) {
    for (auto& row : out) {
        for (Complex& z : row) {
            z = kTinyResponse;
        }
    }
}

bool finiteRow(const Complex* row) {
    bool ok = true;
    for (int n = 0; n < kDirections; ++n) {
        ok = ok && std::isfinite(row[n].re) && std::isfinite(row[n].im);
    }
    return ok;
}

// Everything one call builds before its loops, shared read-only by the workers; on the heap.
struct BaffleWork {
    EdgePoint points[kEdgePointCapacity];
    DriverTable tables[kResultFreqs]; // the driver's own directivity per grid row
};

constexpr int kTableRowsPerChunk = 16; // driver tables are cheap: hand them out in blocks

// The column of direction n over every grid row, with `list` as the worker's scratch:
// out[i][n] = D[n] − 0.5·D90·E_n in front, 0.5·D90·E_n behind, 0.5·D90 in the baffle plane.
// A direction's path list depends on nothing but the edge points and the wavelengths, so the
// directions are independent of one another.
void directionColumn(const BaffleWork& work, int n, bool edges, int rows, const double* freq,
                     const BaffleTuning& tuning, PathList& list, BaffleResponse& out) {
    if (n > kLastBehind && n <= kLastInPlane) {
        for (int i = 0; i < rows; ++i) {
            CScale(work.tables[i].D90, kEdgeShare, out[i][n]);
        }
        return;
    }
    if (edges) {
        BuildPathList(list, work.points, n, tuning);
    }
    const bool behind = n > kLastFrontRing && n <= kLastBehind;
    // Descending frequency: the merges shorten the list as the wavelength grows.
    for (int i = rows - 1; i >= 0; --i) {
        const double lambda = kSpeedOfSound / freq[i];
        Complex e{0.0, 0.0};
        if (edges) {
            if (i % kMergeEvery == kMergeRow) {
                MergePathList(list, lambda, tuning);
            }
            e = SumEdges(list, lambda);
        }
        const DriverTable& t = work.tables[i];
        Complex half, diffracted;
        CScale(t.D90, kEdgeShare, half);
        CMul(half, e, diffracted);
        if (behind) {
            out[i][n] = diffracted;
        } else {
            CSub(t.D[n], diffracted, out[i][n]);
        }
    }
}

// The driver tables, the direction columns and the re-orientation; false when a value is not
// finite. Each entry of `out` is computed by one worker from shared read-only inputs, the same
// operations in the same order whichever worker it is, so `ranges` does not change a bit.
bool computeBaffle(BaffleResponse& out, const TSchallwand& sw, const TChassis& ch, int rows,
                   const double* freq, int membranform, const BaffleTuning& tuning,
                   const ParallelRanges* ranges) {
    auto work = std::make_unique<BaffleWork>();
    const bool front = sw.direction >= 0;
    // Without any edge every weight is 0 and the edge sum vanishes: no sources are needed.
    const bool edges = front && anyEdge(sw);
    if (edges) {
        BuildEdgePoints(work->points, kEdgePointCapacity, sw, tuning);
    }
    const MembraneModel membrane(sw.swd, membranform);
    const bool measured = usesMeasuredDirectivity(ch, sw.direction);
    const double width =
        rows > 1 ? kMeasuredSmoothing * (freq[1] - freq[0]) / freq[0] : 0.0; // relative
    forRanges(ranges, rows, kTableRowsPerChunk, [&](int, int begin, int end) {
        for (int i = begin; i < end; ++i) {
            if (measured) {
                measuredTable(ch.Richt, freq[i], width, work->tables[i]);
            } else {
                membraneTable(membrane, sw.swd, membranform, kSpeedOfSound / freq[i],
                              work->tables[i]);
            }
        }
    });

    if (front) {
        std::vector<PathList> lists(static_cast<std::size_t>(rangeWorkers(ranges)));
        forRanges(ranges, kDirections, 1, [&](int worker, int begin, int end) {
            for (int n = begin; n < end; ++n) {
                directionColumn(*work, n, edges, rows, freq, tuning,
                                lists[static_cast<std::size_t>(worker)], out);
            }
        });
    } else {
        const TestEnclosureModel enclosure(testEnclosureTable(sw.direction));
        for (int i = rows - 1; i >= 0; --i) {
            const DriverTable& t = work->tables[i];
            Complex e, diffracted;
            e = enclosure.edges(kSpeedOfSound / freq[i]);
            CMul(t.D90, e, diffracted);
            CSub(t.D[0], diffracted, out[i][0]);
        }
    }
    for (int i = 0; i < rows; ++i) {
        if (!finiteRow(out[i])) {
            return false;
        }
    }

    const auto turn = [&](void (*f)(const double*, int, BaffleResponse&), int times) {
        for (int k = 0; k < times; ++k) {
            f(freq, rows, out);
        }
    };
    switch (sw.direction) {
    case kRadiatesBack:
        turn(TurnHorizontal, 2);
        break;
    case kRadiatesLeft:
        turn(TurnHorizontal, 1);
        break;
    case kRadiatesRight:
        turn(TurnHorizontal, 3);
        break;
    case kRadiatesUp:
        turn(TurnVertical, 1);
        break;
    case kRadiatesDown:
        turn(TurnVertical, 3);
        break;
    default: // front, the test enclosures, and unknown values: as computed
        break;
    }
    return true;
}

} // namespace

void CalcBaffle(BaffleResponse& out, const TSchallwand& sw, const TChassis& ch, std::string& text,
                int count, const double* freq, int membranform) {
    CalcBaffle(out, sw, ch, text, count, freq, membranform, baffleTuning());
}

void CalcBaffle(BaffleResponse& out, const TSchallwand& sw, const TChassis& ch, std::string& text,
                int count, const double* freq, int membranform, const BaffleTuning& tuning,
                const ParallelRanges* ranges) {
    text.clear();
    fillTiny(out);
    text = checkBaffle(sw);
    if (text.size() >= kErrorLength) {
        return;
    }
    text = utf8ToLatin1(kMsgUnknown);
    bool ok = false;
    try {
        ok = computeBaffle(out, sw, ch, baffleGridRows(freq, count), freq, membranform, tuning,
                           ranges);
    } catch (...) { // only the allocation of the work space and scratch can throw
        ok = false;
    }
    if (!ok) {
        fillTiny(out);
        return;
    }
    text = "OK";
}

} // namespace sonora
