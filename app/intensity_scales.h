// The main window's intensity sliders: the selected spindle's intensity, and the second intensity
// control (the spindle-speed output) where the machine has one.
#pragma once

// Shows the frames the preferences enable, with the selected channel's caption and range, and sets
// each slider to what its output now carries.
void updateIntensityScales();

class QorControl;

// The share of its range a raw output value stands for; 0 for none written yet or no range.
double outputShare(int raw, int minimum, int maximum);
// The share of its range intensity channel channel's output stands for, before and after the
// controller's intensity scale is taken out.
double intensityOutputShare(const QorControl& controller, int channel);
double intensityShare(const QorControl& controller, int channel);
// The share of its range the selected second intensity channel's output (the spindle speed) stands for.
double spindleSpeedShare(const QorControl& controller);
