// An axis calibration table: measured positions of one axis, so that the machine reaches the wanted
// position although the axis is not perfectly linear. Each row pairs an output position (column 1)
// with the input positions that map to it at the low end (column 2) and at the high end (column 3)
// of another axis's range; between those ends the two mappings are blended linearly, so the X table
// can follow the Y position and the Y table the X position. Z and C tables blend over 0..1 and
// normally hold two columns (the third then repeats the second).
//
// The file form: one row per text line "column1 column2 [column3]"; "#" begins a comment line; each
// column must increase from row to row, the first row must equal the axis minimum and the last the
// maximum. Reading reports to the standard error stream.
//
// A table is used only when it corrects every position of its axis, at every position of the blending
// axis, to a finite number within kCalibrationLimit; any other table is reported and emptied, so the
// axis runs uncorrected.
#pragma once

#include <string>

class AxisCalibration {
  public:
    static constexpr int kMaxRows = 1000;

    struct Row {
        double output = 0;     // the position the machine is sent to
        double inputLow = 0;   // the position asked for, at otherMin
        double inputHigh = 0;  // the position asked for, at otherMax
    };

    int count = 0;      // rows held, 0 to kMaxRows; users apply a table of 2 rows or more
    int cachedRow = 0;  // the row the last look-up found, where the next one starts
    double min = 0;     // the axis range (table units: mm, radians for C)
    double max = 0;
    double otherMin = 0;  // the range of the blending axis
    double otherMax = 0;
    Row rows[kMaxRows];

    // Reads the table at path. The ranges and every value read are multiplied by scale (pi/180 for
    // C, whose file is in degrees; 1.0 otherwise). A file that cannot be opened gives an empty table
    // and no message; an unsorted row is reported and dropped; ends that differ from the axis range
    // are reported and the table is used all the same. A table that could correct a position of the
    // axis to no finite number within kCalibrationLimit is reported and left empty.
    AxisCalibration(const std::string& path, double min, double max, double otherMin, double otherMax,
                    double scale);

    // The position to send for the wanted position a with the blending axis at b. A position outside
    // min..max, or a table of fewer than 2 rows, leaves a unchanged; beyond the first or last row the
    // end intervals extend. A finite number for finite a and b.
    double correct(double a, double b);
    // The inverse of correct: the wanted position that correct maps to a, found by fixed-point
    // iteration to within 1e-12 (at most 51 steps). A finite number for finite a and b.
    double uncorrect(double a, double b);

  private:
    // Appends row unless a column fails to increase, which is reported.
    void addRow(const Row& row);
    void reportEnds() const;
    // Why the table could correct a position of the axis to no finite number within
    // kCalibrationLimit; empty when it cannot.
    std::string unsoundReason() const;
    // Why interval i of the input column could, where the axis uses it; empty when it cannot.
    std::string unsoundInterval(int i, double Row::*input) const;
    // Where b lies in the blending range, 0 at otherMin to 1 at otherMax (clamped); 0 for an empty range.
    double blendFactor(double b) const;
    // Steps cachedRow to the interval of the input column that holds a, and interpolates the output.
    double interpolate(double a, double Row::*input);
    // The output for a along the line through rows i and i + 1 of the input column.
    double along(int i, double a, double Row::*input) const;
};

// The tables of X (blended by Y), Y (blended by X), Z and C (radians); null or replaced by each
// preferences load.
extern AxisCalibration* g_axis_calibration_x;
extern AxisCalibration* g_axis_calibration_y;
extern AxisCalibration* g_axis_calibration_z;
extern AxisCalibration* g_axis_calibration_c;
