// Crossover grids for the label layout tests: a three-way crossover with every empty grid slot
// filled, in turn, by a resistor, a capacitor, a coil and a driver, with values whose texts are
// among the longest the editor shows.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/example_projects.h"
#include "model/crossover_grid.h"
#include "model/records.h"

namespace sonora::test {

// Fills the empty grid slots, and with `overWires` the wires too.
inline void fillEveryGridSlot(TPart (&weiche)[kPartSlots], bool overWires = false) {
    int turn = 0;
    for (int slot = 0; slot < kFirstFreeWireSlot; ++slot) {
        const bool free =
            weiche[slot].typ == kPartEmpty || (overWires && weiche[slot].typ == kPartWire);
        if (gridSlotNodes(slot).nod2 == 0 || !free) {
            continue;
        }
        TPart& part = weiche[slot];
        switch (turn++ % 4) {
        case 0:
            part.typ = kPartResistor;
            part.value = 10.0;
            break;
        case 1:
            part.typ = kPartCapacitor;
            part.value = 68e-6;
            break;
        case 2:
            part.typ = kPartCoil;
            part.value = 4.7e-3;
            part.Rvalue = 0.57;
            part.bem.assign("L12");
            break;
        default:
            part.typ = kPartDriver;
            part.chassisnr = 2;
            part.verpolt = static_cast<std::int16_t>(slot % 2 == 0 ? 1 : -1);
            break;
        }
    }
}

// The three-way example's first crossover, kept here as it was so that the dense grids do not
// change with the example's design: woofer low-pass with a Zobel, midrange band-pass with an
// L-pad, tweeter third-order high-pass with an L-pad, on the same slots and with the same values.
inline void firstThreeWayCrossover(TAmp& amp) {
    const auto coil = [](double henry) { return 0.18 * std::sqrt(henry / 0.47e-3); }; // Ohm
    ExampleGrid g(amp);
    g.rails();
    g.vertical(0, 0, kPartCoil, 4.7e-3, coil(4.7e-3));
    g.vertical(1, 0, kPartCapacitor, 56e-6);
    g.wireDown(2, 0);
    g.horizontal(1, 0, kPartWire);
    g.driver(1, 1, 0, kPolarityNormal);
    g.horizontal(1, 1, kPartWire);
    g.vertical(1, 2, kPartResistor, 6.8);
    g.vertical(2, 2, kPartCapacitor, 10e-6);
    g.wireDown(3, 2);
    g.vertical(0, 3, kPartCapacitor, 68e-6);
    g.vertical(1, 3, kPartCoil, 4.7e-3, coil(4.7e-3));
    g.wireDown(2, 3);
    g.horizontal(1, 3, kPartCoil, 0.82e-3, coil(0.82e-3));
    g.vertical(1, 4, kPartCapacitor, 6.8e-6);
    g.wireDown(2, 4);
    g.horizontal(1, 4, kPartResistor, 0.82);
    g.vertical(1, 5, kPartResistor, 27.0);
    g.wireDown(2, 5);
    g.horizontal(1, 5, kPartWire);
    g.driver(1, 6, 1, kPolarityReversed);
    g.vertical(0, 7, kPartCapacitor, 10e-6);
    g.vertical(1, 7, kPartCoil, 0.39e-3, coil(0.39e-3));
    g.wireDown(2, 7);
    g.horizontal(1, 7, kPartCapacitor, 15e-6);
    g.vertical(1, 8, kPartResistor, 3.9);
    g.horizontal(2, 8, kPartResistor, 4.7);
    g.wireDown(2, 9);
    g.driver(2, 8, 2, kPolarityReversed);
    g.finish();
}

// The three-way example's drivers on that crossover with every grid slot holding a part; with
// `overWires` its wires give way to parts too, so that every slot has a text.
inline void denseThreeWay(TProjekt& p, bool overWires = false) {
    buildThreeWayExample(p, 6);
    firstThreeWayCrossover(p.amp[0]);
    fillEveryGridSlot(p.amp[0].weiche, overWires);
}

} // namespace sonora::test
