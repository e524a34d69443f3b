// Stored numbers that a spin button's range does not reach. GTK holds a value set on a spin button to
// its range, so a start input of -1 would show as 0 and the next apply store input 0, and the second
// head's drive 10 would come back as 9. The I/O and axis bindings show such numbers whole instead, and
// the home-ready and automatic-start inputs their -1 as stored.
#pragma once

#include "settings/settings_binding.h"

// Shows value in the spin button, first widening its range to reach the value when it lies outside.
void showWholeNumber(const BindingSite& site, const char* pattern, double value);
// Fill of an Integer or Truncated row that shows its number whole; apply stays the row's own.
void fillWholeNumber(BindingSite& site);
// Fill of an optional number that shows its number whole, -1 included.
void fillWholeOptional(BindingSite& site);

// The row with its fill replaced and its apply kept.
Binding withFill(Binding row, BindingFunction fill);
