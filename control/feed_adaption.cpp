// The adaptive feed's step: how fast the feed changes each output tick while the spindle current is
// held near its limit. Far above the limit the feed drops fast, far below it recovers fast; near the
// limit only the current's trend nudges it.
#include "control/controller.h"

namespace {

// Which side of share x limit the current must lie on, and the sign its rate of change must have
// (0: any).
struct AdaptionRow {
    double share;
    bool above;
    int rateSign;
    double step;  // in units of 4e-5 x maxAxisSpeed per tick
};

// The first row that holds gives the step; none: 0.
constexpr AdaptionRow kAdaptionRows[] = {
    {1.25, true, 0, -1.5}, {1.15, true, 0, -0.5}, {1.0, true, 0, -0.05},     {0.5, false, 0, 0.5},
    {0.8, false, 0, 0.25}, {0.9, false, 0, 0.05}, {0.95, false, -1, 0.0001}, {0.95, true, 1, -0.0001},
};

}  // namespace

double QorControl::feedAdaptionStep() {
    const double current = forecastSpindleCurrent();
    const IntensityChannel& channel = intensityChannels[intensityChannel];
    const double rate = channel.currentRate;
    for (const AdaptionRow& row : kAdaptionRows) {
        const double bound = row.share * channel.currentLimit;
        const bool side = row.above ? current > bound : current < bound;
        const bool trend = row.rateSign == 0 || (row.rateSign > 0 ? rate > 0 : rate < 0);
        if (side && trend) {
            return row.step;
        }
    }
    return 0;
}
