// Where a ruler's ticks and labels go, free of GTK so that it is tested on its own. Both rulers label
// along their length (the vertical one with its labels turned a quarter round), so a label needs the
// room of its text's width; the step between labels is the smallest of the metric's that gives every
// label that room, measured on the widest label the range shows, minus sign included.
#pragma once

#include <functional>
#include <string>
#include <vector>

// A ruler's metric as GTK keeps it: the label steps in units, smallest first, and the subdivisions of
// a step, coarsest first.
struct RulerMetricSteps {
    std::vector<double> labelSteps;
    std::vector<int> subdivisions;
};

struct RulerTick {
    int position;       // pixels from the ruler's start
    int level;          // 0 for a labelled tick, higher for finer ones
    std::string label;  // "%d" of the value in units; empty for finer ticks
};

// The ticks of a ruler length pixels long from lower to upper (units; lower may exceed upper), finest
// first; textWidth gives a label's width in pixels. Ticks closer than minimumSpacing pixels are left
// out, and labels keep labelGap pixels apart.
std::vector<RulerTick> rulerTicks(double lower, double upper, int length, const RulerMetricSteps& metric,
                                  const std::function<int(const std::string&)>& textWidth);

// The widest label a range shows: both ends' whole numbers, sign included.
std::string widestRulerLabel(double lower, double upper);

constexpr int kRulerTickSpacing = 5;
constexpr int kRulerLabelGap = 6;
