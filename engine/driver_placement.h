// Which amplifier's crossover holds which driver: the one scan that the driver check, the change
// marking and the tolerance analysis share.
#pragma once

#include "model/records.h"

namespace sonora {

struct DriverPlacement {
    int first[kMaxChassis];  // amplifier whose crossover holds the driver first, -1 if none
    int second[kMaxChassis]; // a later amplifier holding it again, -1 if none
    bool indexOutOfRange;    // a driver part named a slot outside the table; the scan ended there
};

// Scans the crossovers of the amplifiers below nAmps in slot order. A driver number outside the
// table ends the scan, so the drivers after it count as placed nowhere; such a project fails the
// driver check and is never calculated.
DriverPlacement placeDrivers(const TProjekt& p);

// The first amplifier whose crossover holds the driver, or -1; the same as placeDrivers' `first`.
int ampOfChassis(const TProjekt& p, int chassis);

} // namespace sonora
