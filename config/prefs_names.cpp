// The names the settings dialog shows for the driver type, the length unit and the logic functions of
// the virtual inputs, and the top-program captions.
#include <libintl.h>

#include <cstring>
#include <iterator>
#include <optional>

#include "config/qorcontrol_prefs.h"

namespace {

// Names the text domain explicitly, so the result does not depend on the process's current one.
// Without a translation dgettext returns the text itself; the caller must not free either.
const char* translated(const char* text) {
    return dgettext("qorcontrol", text);
}

// Compares in the language active now, so a name obtained before a language change may no longer
// match. The text must not be null, since strcmp reads it.
bool isTranslationOf(const char* text, const char* name) {
    return strcmp(text, translated(name)) == 0;
}

struct DriverType {
    const char* name;
    int value;
};
// The order here is also the order of driverTypeNames(). The first row doubles as the fallback, so
// it must stay first.
const DriverType kDriverTypes[] = {{"Null Driver", 0}, {"QorBUS-Serial", 3}, {"QorBUS-UDP", 4}};
// What an unknown value or name stands for.
const DriverType& kNullDriver = kDriverTypes[0];

struct LengthUnit {
    const char* name;
    double millimetres;
};
// The fallback below picks inches by position, so a row inserted before it would change what
// unknown values stand for.
const LengthUnit kLengthUnits[] = {{"mm", 1.0}, {"cm", 10.0}, {"in", 25.4}};
// What any other value or name stands for.
const LengthUnit& kInches = kLengthUnits[2];

// The position is the function's number, so reordering would change the meaning of numbers already
// in use. A name too few would leave a null pointer at the end, which the array bound does not
// catch.
const char* const kLogicFunctionNames[QorControlPrefs::kLogicFunctions] = {
    "FALSE",  "TRUE",    "A",         "NA",       "B",        "NB",      "A AND B",
    "A OR B", "A XOR B", "A EQUAL B", "NA AND B", "A AND NB", "NA OR B", "A OR NB"};

// The first row of table that matches, else fallback.
template <class Row, size_t N, class Matches>
const Row& findRow(const Row (&table)[N], const Row& fallback, Matches matches) {
    // Returns a reference to a row, not a copy, so the table and the fallback must both outlive
    // the result; the static tables here do.
    for (const Row& row : table) {
        if (matches(row)) {
            return row;
        }
    }
    return fallback;
}

// Lets translatedNames() also take a plain array of strings; for those this overload wins over the
// template.
const char* nameOf(const char* name) {
    return name;
}
template <class Row>
const char* nameOf(const Row& row) {
    return row.name;
}

template <class Row, size_t N>
std::vector<std::string> translatedNames(const Row (&table)[N]) {
    std::vector<std::string> names;
    for (const Row& row : table) {
        names.push_back(translated(nameOf(row)));
    }
    return names;
}

}  // namespace

const char* QorControlPrefs::driverTypeName() const {
    const DriverType& type =
        findRow(kDriverTypes, kNullDriver, [&](const DriverType& row) { return row.value == driver_type; });
    return translated(type.name);
}

std::vector<std::string> QorControlPrefs::driverTypeNames() {
    return translatedNames(kDriverTypes);
}

void QorControlPrefs::setDriverTypeByName(const char* name) {
    const DriverType& type = findRow(kDriverTypes, kNullDriver,
                                     [&](const DriverType& row) { return isTranslationOf(name, row.name); });
    driver_type = type.value;
    // Reset even when the name selects the driver already set.
    driver_board_version = 1.0;
}

const char* QorControlPrefs::lengthUnitName() const {
    // Exact comparison of doubles is enough because setLengthUnitByName() stores these same
    // constants. A stored 20.0 matches no row and shows as "in", but the value itself stays.
    const LengthUnit& unit = findRow(kLengthUnits, kInches,
                                     [&](const LengthUnit& row) { return row.millimetres == length_units; });
    return translated(unit.name);
}

std::vector<std::string> QorControlPrefs::lengthUnitNames() {
    return translatedNames(kLengthUnits);
}

void QorControlPrefs::setLengthUnitByName(const char* name) {
    const LengthUnit& unit = findRow(kLengthUnits, kInches,
                                     [&](const LengthUnit& row) { return isTranslationOf(name, row.name); });
    length_units = unit.millimetres;
}

const char* QorControlPrefs::logicFunctionName(int number) {
    bool known = number >= 0 && number < kLogicFunctions;
    return translated(kLogicFunctionNames[known ? number : 0]);
}

std::vector<std::string> QorControlPrefs::logicFunctionNames() {
    return translatedNames(kLogicFunctionNames);
}

int QorControlPrefs::logicFunctionIndex(const char* name) {
    // Should two names share a translation, the lower number wins.
    for (int number = 0; number < kLogicFunctions; ++number) {
        if (isTranslationOf(name, kLogicFunctionNames[number])) {
            return number;
        }
    }
    return 0;
}

bool QorControlPrefs::setTopProgramName(int slot, const char* text) {
    if (slot < 0 || slot >= static_cast<int>(std::size(top_prog_name))) {
        return false;
    }
    // Null removes the caption, whereas an empty text is kept as a caption that is present but
    // empty.
    top_prog_name[slot] = text ? std::optional<std::string>(text) : std::nullopt;
    return true;
}
