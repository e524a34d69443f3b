// A motor curve of the settings dialog's Dynamics page: twelve points of frequency (rpm) and torque (Nm)
// of one axis, how the editor's OK corrects them, and where the drawing puts the grid and the curve.
// No GTK: the handlers (settings/freq_torque.h) draw and set what these compute.
#pragma once

#include "config/qorcontrol_prefs.h"

#include <vector>

constexpr int kTorquePoints = QorControlPrefs::kTorqueRows;

// The points of a table as the drawing reads them.
struct TorquePoints {
    const double* freq;
    const double* torque;
};

// The table of the axis 'x', 'y' or 'z' (any other letter: z) in a preferences record.
struct TorqueTable {
    double* freq;
    double* torque;
    operator TorquePoints() const { return {freq, torque}; }
};
TorqueTable torqueTableOf(QorControlPrefs& prefs, char axis);

// The OK rules, point by point in order: a torque of 1e-6 Nm or less in point 0 or 1 becomes 1, and a
// frequency not above the (corrected) one before it becomes that one plus 1 rpm.
void correctTorqueTable(TorqueTable table);

// The largest frequency, at least 0, and the top of the torque axis: 1.1 times the largest torque, at
// least 0.
double largestFrequency(TorquePoints table);
double torqueAxisTop(TorquePoints table);

// Pixel positions of a curve drawn in a W x H area: x of each point's frequency line, y of each 1 Nm
// line counted from the top (torque axis up to 1.1 times the largest), and the curve's points. A table
// whose frequencies or torques are all 0 or below has no scale: nothing but the area's frame is drawn.
struct TorqueCurvePixels {
    bool scaled = false;
    std::vector<int> frequencyLines;
    std::vector<int> torqueLines;
    std::vector<std::pair<int, int>> curve;
};
TorqueCurvePixels torqueCurvePixels(TorquePoints table, int width, int height);
