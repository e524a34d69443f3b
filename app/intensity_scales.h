// The main window's intensity sliders: the selected spindle's intensity, and the second intensity
// control (the spindle-speed output) where the machine has one.
#pragma once

// Shows the frames the preferences enable, with the selected channel's caption and range, and sets
// each slider to what its output now carries.
void updateIntensityScales();

// The share of its range a raw output value stands for; 0 for none written yet or no range.
double outputShare(int raw, int minimum, int maximum);
