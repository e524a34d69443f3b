#include "config/axis_calibration.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "config/calibration_limit.h"
#include "platform/file_handle.h"

AxisCalibration* g_axis_calibration_x = nullptr;
AxisCalibration* g_axis_calibration_y = nullptr;
AxisCalibration* g_axis_calibration_z = nullptr;
AxisCalibration* g_axis_calibration_c = nullptr;

namespace {

bool differsFrom(const AxisCalibration::Row& row, double value) {
    return row.output != value || row.inputLow != value || row.inputHigh != value;
}

// A row increases on its predecessor when every column is greater (an equal value does not count).
bool increasesOn(const AxisCalibration::Row& row, const AxisCalibration::Row& previous) {
    return row.output > previous.output && row.inputLow > previous.inputLow &&
           row.inputHigh > previous.inputHigh;
}

// NaN reads "nan" whatever its sign bit.
std::string number(double value) {
    if (std::isnan(value)) {
        return "nan";
    }
    char text[32];
    snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace

AxisCalibration::AxisCalibration(const std::string& path, double min, double max, double otherMin,
                                 double otherMax, double scale)
    : min(min * scale), max(max * scale), otherMin(otherMin * scale), otherMax(otherMax * scale) {
    platform::FileHandle file = platform::openFile(path.c_str(), "r");
    if (!file) {
        return;
    }
    fprintf(stderr, "Loading '%s' axis callibration file\n", path.c_str());
    char line[1024];
    while (count < kMaxRows && fgets(line, sizeof line, file.get())) {
        Row row;
        int numbers = sscanf(line, "%lf %lf %lf", &row.output, &row.inputLow, &row.inputHigh);
        if (line[0] == '#' || numbers < 2) {
            continue;
        }
        if (numbers == 2) {
            row.inputHigh = row.inputLow;
        }
        if (scale != 1.0) {
            row = {row.output * scale, row.inputLow * scale, row.inputHigh * scale};
        }
        addRow(row);
    }
    reportEnds();
    fprintf(stderr, "'%s' callibration table has %d points\n", path.c_str(), count);
    std::string reason = unsoundReason();
    if (!reason.empty()) {
        fprintf(stderr, "Error: '%s' calibration table not used: %s\n", path.c_str(), reason.c_str());
        count = 0;
    }
}

// A value that is no finite number ("nan", "inf", an overflowing "1e309") is refused like a row out of
// order: it would hand the positions near it NaN, and a first row of NaN would refuse every later one.
void AxisCalibration::addRow(const Row& row) {
    if (!std::isfinite(row.output) || !std::isfinite(row.inputLow) || !std::isfinite(row.inputHigh)) {
        fprintf(stderr, "Error: Table row %d holds a value that is no finite number\n", count);
        return;
    }
    if (count > 0 && !increasesOn(row, rows[count - 1])) {
        fprintf(stderr, "Error: Table not correctly sorted on line %d (please use 'sort -n')\n", count);
        return;
    }
    rows[count++] = row;
}

void AxisCalibration::reportEnds() const {
    if (count == 0) {
        return;
    }
    if (differsFrom(rows[0], min)) {
        fprintf(stderr, "ERROR: First callibration point differs from min axis limit\n");
    }
    if (differsFrom(rows[count - 1], max)) {
        fprintf(stderr, "ERROR: Last callibration point differs from max axis limit\n");
    }
}

// The ranges bound the positions that correct and uncorrect start from. Each interval's interpolation
// is monotonic in the position (its every step is a correctly rounded, monotonic operation), so its
// outputs lie between those at the ends of the stretch of the axis that it serves: bounding those
// bounds every output. A blend of two bounded outputs by a factor within 0..1 is bounded too, and a
// blending range that runs backwards has no such factor.
std::string AxisCalibration::unsoundReason() const {
    if (count < 2) {
        return "";
    }
    for (double end : {min, max, otherMin, otherMax}) {
        if (!withinCalibrationLimit(end)) {
            return "a range ends at " + number(end) + ", beyond " + number(kCalibrationLimit);
        }
    }
    if (otherMin > otherMax) {
        return "the blending range runs backwards";
    }
    for (int i = 0; i + 1 < count; ++i) {
        for (double Row::*input : {&Row::inputLow, &Row::inputHigh}) {
            std::string reason = unsoundInterval(i, input);
            if (!reason.empty()) {
                return reason;
            }
        }
    }
    return "";
}

// Interval i serves the positions of the axis from its first row's input (from min for the first
// interval) up to the next row's (up to max for the last).
std::string AxisCalibration::unsoundInterval(int i, double Row::*input) const {
    double from = i == 0 ? min : std::max(rows[i].*input, min);
    double to = i == count - 2 ? max : std::min(rows[i + 1].*input, max);
    if (from > to) {
        return "";
    }
    for (double a : {from, to}) {
        double corrected = along(i, a, input);
        if (!withinCalibrationLimit(corrected)) {
            return "it corrects " + number(a) + " to " + number(corrected) + ", beyond " +
                   number(kCalibrationLimit);
        }
    }
    return "";
}

double AxisCalibration::blendFactor(double b) const {
    if (otherMax == otherMin) {
        return 0;
    }
    return (std::clamp(b, otherMin, otherMax) - otherMin) / (otherMax - otherMin);
}

// The search starts at cachedRow, so positions along a path cost a step or two each. It settles on
// the interval i..i+1 that holds a, or on the first or last interval for a beyond the table's ends,
// which then extend linearly.
double AxisCalibration::interpolate(double a, double Row::*input) {
    int& i = cachedRow;
    while (i < count - 2 && a >= rows[i + 1].*input) {
        ++i;
    }
    while (i > 0 && rows[i].*input > a) {
        --i;
    }
    return along(i, a, input);
}

double AxisCalibration::along(int i, double a, double Row::*input) const {
    const Row& low = rows[i];
    const Row& high = rows[i + 1];
    return low.output + (high.output - low.output) * (a - low.*input) / (high.*input - low.*input);
}

double AxisCalibration::correct(double a, double b) {
    if (count < 2 || a < min || a > max) {
        return a;
    }
    double f = blendFactor(b);
    double atLow = interpolate(a, &Row::inputLow);
    double atHigh = interpolate(a, &Row::inputHigh);
    return f * atHigh + (1 - f) * atLow;
}

// correct is monotonic with a slope near 1 on a real axis, so x - (correct(x) - a) closes in on
// the answer quickly; the step count bounds a table that does not converge.
double AxisCalibration::uncorrect(double a, double b) {
    if (a < min || a > max) {
        return a;
    }
    double x = a;
    for (int step = 0; step <= 50; ++step) {
        double error = correct(x, b) - a;
        x -= error;
        if (std::fabs(error) <= 1e-12) {
            break;
        }
    }
    return x;
}
