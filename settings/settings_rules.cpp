#include "settings/settings_rules.h"

#include "config/attribute_fields.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace settings_rules {

namespace {

// Shown value per stored value of each converting rule (lengths: per mm, by the display unit).
double ruleFactor(BindRule rule, double lengthUnits) {
    switch (rule) {
        case BindRule::Length:
            return 1.0 / lengthUnits;
        case BindRule::Speed:
            return 60.0 / 1000.0;  // mm/s to m/min
        case BindRule::Acceleration:
            return 1.0 / 1000.0;  // mm/s^2 to m/s^2
        case BindRule::Minutes:
            return 1.0 / 60000.0;  // ms to min
        case BindRule::Percent:
            return 100.0;
        case BindRule::Angle:
            return 180.0 / M_PI;
        default:
            return 1.0;
    }
}

double heldToInt(double value) {
    return std::fmax(double(INT_MIN), std::fmin(double(INT_MAX), value));
}

}  // namespace

bool convertsUnits(BindRule rule) {
    return rule >= BindRule::Length && rule <= BindRule::Angle;
}

double shownNumber(BindRule rule, double stored, double lengthUnits) {
    return convertsUnits(rule) ? stored * ruleFactor(rule, lengthUnits) : stored;
}

double storedNumber(BindRule rule, double shown, double lengthUnits) {
    switch (rule) {
        case BindRule::Integer:
        case BindRule::IntegerAsDouble:
            return spinInt(shown);
        case BindRule::Truncated:
            return truncatedInt(shown);
        case BindRule::Length:
            return shown * lengthUnits;  // multiplied, not divided, so 10 in is 254 mm exactly
        case BindRule::Speed:
            return shown * 1000.0 / 60.0;
        case BindRule::Acceleration:
            return shown * 1000.0;
        case BindRule::Minutes:
            return shown * 60000.0;
        case BindRule::Percent:
            return shown / 100.0;
        case BindRule::Angle:
            return shown * M_PI / 180.0;
        default:
            return shown;
    }
}

bool showsSame(double value, double noted, int digits) {
    if (value == noted) {
        return true;
    }
    char shown[64];
    char before[64];
    std::snprintf(shown, sizeof shown, "%.*f", digits, value);
    std::snprintf(before, sizeof before, "%.*f", digits, noted);
    return std::strcmp(shown, before) == 0;
}

int spinInt(double value) {
    const double held = heldToInt(value);
    const double below = std::floor(held);
    return int(held - below < std::ceil(held) - held ? below : std::ceil(held));
}

int truncatedInt(double value) {
    return int(std::trunc(heldToInt(value)));
}

void copyTextN(char* buffer, std::size_t size, const char* text) {
    copyText(buffer, size, text ? text : "");
}

bool optionalActive(int stored) {
    return stored >= 0;
}

int optionalShown(int stored, bool negativeShownAsZero) {
    return negativeShownAsZero && stored < 0 ? 0 : stored;
}

int optionalStored(bool active, int spinValue) {
    return active ? spinValue : -1;
}

int firstActive(const std::vector<bool>& active) {
    for (std::size_t i = 0; i < active.size(); ++i) {
        if (active[i]) {
            return int(i);
        }
    }
    return -1;
}

}  // namespace settings_rules
