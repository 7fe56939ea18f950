// The driver check: every driver may sit in at most one crossover, and only drivers in use.
#include <string>

#include "engine/calc_thread.h"
#include "engine/driver_placement.h"
#include "engine/stages.h"

namespace sonora {

namespace {
constexpr int kNone = -1;
constexpr char kLineBreak[] = "\r\n";
constexpr std::size_t kShortTextLimit = 10; // a text this short explains nothing
} // namespace

DriverPlacement placeDrivers(const TProjekt& p) {
    DriverPlacement out;
    for (int n = 0; n < kMaxChassis; ++n) {
        out.first[n] = kNone;
        out.second[n] = kNone;
    }
    out.indexOutOfRange = false;
    for (int i = 0; i < p.nAmps && i < kMaxAmps; ++i) {
        for (int slot = 0; slot < kUsedPartSlots; ++slot) {
            const TPart& part = p.amp[i].weiche[slot];
            if (part.typ != kPartDriver) {
                continue;
            }
            const int n = part.chassisnr;
            if (n < 0 || n >= kMaxChassis) {
                out.indexOutOfRange = true;
                return out;
            }
            (out.first[n] == kNone ? out.first[n] : out.second[n]) = i;
        }
    }
    return out;
}

int ampOfChassis(const TProjekt& p, int chassis) {
    if (chassis < 0 || chassis >= kMaxChassis) {
        return kNone;
    }
    return placeDrivers(p).first[chassis];
}

void CalcChassiskontrolle(TCalcThread& calc) {
    const TProjekt& p = *calc.aktProjekt;
    TResult& res = *calc.Res;
    const DriverPlacement placed = placeDrivers(p);
    const int* first = placed.first;
    const int* second = placed.second;
    bool failed = placed.indexOutOfRange;
    for (int n = 0; n < kMaxChassis; ++n) {
        res.chassisAmp[n] = first[n];
        failed = failed || second[n] != kNone || (n >= p.nChassis && first[n] != kNone);
    }

    if (!failed) {
        calc.CalcStruct.bChassiskontrolle.assign(kStatusOk);
        return;
    }
    std::string text;
    for (int n = 0; n < kMaxChassis; ++n) {
        if (second[n] != kNone) {
            text += "Fehler: Chassis " + std::to_string(n + 1) + " doppelt verwendet in Weiche " +
                    std::to_string(first[n] + 1) + " und " + std::to_string(second[n] + 1) + "." +
                    kLineBreak;
        }
    }
    for (int n = p.nChassis; n < kMaxChassis; ++n) {
        if (n >= 0 && first[n] != kNone) {
            text += "Fehler: Chassis " + std::to_string(n + 1) + " nicht verwendbar, wenn nur " +
                    std::to_string(p.nChassis) + " Chassis angew\xe4hlt." + kLineBreak;
        }
    }
    if (text.size() < kShortTextLimit) {
        text += std::string("Fehler in Chassiskontrolle") + kLineBreak;
    }
    text.resize(text.size() - 2); // without the final line break
    calc.CalcStruct.bChassiskontrolle.assign(text);
}

} // namespace sonora
