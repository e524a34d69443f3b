#include "settings/freq_torque_curve.h"

#include <algorithm>
#include <cmath>

namespace {

// Room above the largest torque, so the curve's top point never sits on the area's edge.
constexpr double kTorqueHeadroom = 1.1;
constexpr double kSmallestBaseTorque = 1e-6;

// Rounded as the drawing has always rounded: half added, then cut toward zero.
int torquePixel(double value) {
    return int(std::trunc(value + 0.5));
}

}  // namespace

TorqueTable torqueTableOf(QorControlPrefs& prefs, char axis) {
    switch (axis) {
        case 'x':
            return {prefs.x_ft_table_freq, prefs.x_ft_table_torque};
        case 'y':
            return {prefs.y_ft_table_freq, prefs.y_ft_table_torque};
        default:
            return {prefs.z_ft_table_freq, prefs.z_ft_table_torque};
    }
}

void correctTorqueTable(TorqueTable table) {
    for (int n = 0; n < kTorquePoints; ++n) {
        if (n <= 1 && table.torque[n] <= kSmallestBaseTorque) {
            table.torque[n] = 1;
        }
        if (n > 0 && table.freq[n - 1] >= table.freq[n]) {
            table.freq[n] = table.freq[n - 1] + 1;
        }
    }
}

double largestFrequency(TorquePoints table) {
    return std::max(0.0, *std::max_element(table.freq, table.freq + kTorquePoints));
}

double torqueAxisTop(TorquePoints table) {
    return kTorqueHeadroom * std::max(0.0, *std::max_element(table.torque, table.torque + kTorquePoints));
}

TorqueCurvePixels torqueCurvePixels(TorquePoints table, int width, int height) {
    TorqueCurvePixels pixels;
    const double frequencies = largestFrequency(table);
    const double top = torqueAxisTop(table);
    pixels.scaled = frequencies > 0 && top > 0;
    if (!pixels.scaled) {
        return pixels;
    }
    for (int i = 0; i < kTorquePoints; ++i) {
        pixels.frequencyLines.push_back(torquePixel(width * table.freq[i] / frequencies));
        pixels.curve.emplace_back(torquePixel(width * table.freq[i] / frequencies),
                                  torquePixel((1 - table.torque[i] / top) * height));
    }
    // Lines closer than a pixel add nothing: a hand-edited torque of millions stops at one a row.
    for (int k = 0; k <= top && k <= height; ++k) {
        pixels.torqueLines.push_back(torquePixel(height * k / top));
    }
    return pixels;
}
