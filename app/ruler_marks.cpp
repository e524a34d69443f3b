/*
 * Chooses a label step wide enough for the longest end label, then goes through its subdivisions
 * from finest to coarsest and turns multiples of each increment into pixel positions. A position
 * can occur at several levels, the coarser tick coming later. An empty range, length or metric
 * gives no ticks.
 */
#include "app/ruler_marks.h"

#include <algorithm>
#include <cmath>

namespace {

std::string wholeNumber(double value) {
    return std::to_string(int(value));
}

// The smallest label step that keeps labels labelGap apart, else the largest step.
double labelStep(double pixelsPerUnit, int labelWidth, const RulerMetricSteps& metric) {
    for (double step : metric.labelSteps) {
        // At 2 pixels per unit, a label 24 wide needs 30 pixels: a step of 10 gives 20 and is
        // passed over, 25 gives 50 and is taken.
        if (step * pixelsPerUnit >= labelWidth + kRulerLabelGap) {
            return step;
        }
    }
    return metric.labelSteps.back();
}

}  // namespace

std::string widestRulerLabel(double lower, double upper) {
    const std::string a = wholeNumber(lower), b = wholeNumber(upper);
    return a.size() >= b.size() ? a : b;
}

std::vector<RulerTick> rulerTicks(double lower, double upper, int length, const RulerMetricSteps& metric,
                                  const std::function<int(const std::string&)>& textWidth) {
    std::vector<RulerTick> ticks;
    if (upper == lower || length <= 0 || metric.labelSteps.empty() || metric.subdivisions.empty()) {
        return ticks;
    }
    const double pixelsPerUnit = length / (upper - lower);  // negative when the ruler runs backwards
    const double step =
        labelStep(std::fabs(pixelsPerUnit), textWidth(widestRulerLabel(lower, upper)), metric);
    const double low = std::min(lower, upper), high = std::max(lower, upper);
    for (int level = int(metric.subdivisions.size()) - 1; level >= 0; --level) {
        const double increment = step / metric.subdivisions[size_t(level)];
        if (increment * std::fabs(pixelsPerUnit) <= kRulerTickSpacing) {
            continue;
        }
        // Rounding outwards covers both ends, so the outermost ticks may fall outside the ruler: 3
        // to 47 by 10 yields 0 to 50.
        const double first = std::floor(low / increment), last = std::ceil(high / increment);
        for (double n = first; n <= last; ++n) {
            const double value = n * increment;
            // The signed scale handles a backward ruler: from 100 to 0 over 200 pixels it is -2,
            // so 75 lands at 50.
            const int position = int(std::lround((value - lower) * pixelsPerUnit));
            ticks.push_back({position, level, level == 0 ? wholeNumber(value) : std::string()});
        }
    }
    return ticks;
}
