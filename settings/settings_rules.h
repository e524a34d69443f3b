// The conversion rules of the settings dialog's bindings: how a stored preference becomes what a widget
// shows (fill) and back (apply). Pure arithmetic and text, no GTK, so the binding walkers
// (settings/settings_binding.h) and the page tables' special rules share them and tests check them
// without a display.
//
// Units: lengths are stored in mm and shown in the display unit (lengthUnits mm per unit: 1, 10, 25.4);
// speeds stored in mm/s, shown in m/min; accelerations stored in mm/s^2, shown in m/s^2; times stored in
// ms, shown in minutes; fractions shown as %; angles stored in radians, shown in degrees.
#pragma once

#include <cstddef>
#include <vector>

// The fourteen rules. The number rules (Plain to Angle) convert one spin button value; Flag, Text,
// OptionalNumber and RadioCode are told with their functions below.
enum class BindRule {
    Plain,            // the value as is
    Integer,          // an int, the spin value rounded to the nearest
    IntegerAsDouble,  // a double holding the spin value rounded to the nearest
    Truncated,        // an int, the spin value cut toward zero
    Length,
    Speed,
    Acceleration,
    Minutes,
    Percent,
    Angle,
    Flag,            // a check or radio button's state
    Text,            // at most N characters of an entry into a buffer of N + 1
    OptionalNumber,  // a check button and a spin button over an int, -1 = none
    RadioCode,       // one radio button per code, the first active one wins
};

namespace settings_rules {

// The value a spin button shows for a stored number, and the number stored for a shown value.
double shownNumber(BindRule rule, double stored, double lengthUnits);
double storedNumber(BindRule rule, double shown, double lengthUnits);
// Whether the rule converts between units: only then can a value shown and read back unchanged come back
// as another number (-1000000 mm shown in inches returns as -1000000.0000000001), so apply keeps the
// stored value of such a widget while it still shows what fill showed.
bool convertsUnits(BindRule rule);
// Whether a spin value, shown with digits decimals, reads as the same text as the value fill noted.
bool showsSame(double value, double noted, int digits);

// A spin value as an int: the nearest, a half rounded up, as GTK's spin button reads it; values beyond
// the int range are held at its ends.
int spinInt(double value);
// A spin value cut toward zero, held to the int range likewise.
int truncatedInt(double value);

// Text N: at most size - 1 bytes of text, never half a character, into buffer, always terminated.
void copyTextN(char* buffer, std::size_t size, const char* text);

// Optional number: the check button is active for a stored number of 0 or more; the spin button shows the
// number, or 0 for a negative one where a page says so; apply stores the spin value only while the check
// button is active, else -1.
bool optionalActive(int stored);
int optionalShown(int stored, bool negativeShownAsZero);
int optionalStored(bool active, int spinValue);

// Radio code: the position of the first active button in the order listed, -1 when none is.
int firstActive(const std::vector<bool>& active);

}  // namespace settings_rules
