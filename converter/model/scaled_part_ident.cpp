/*
 * Manages the owned texts of an ident and decides whether two idents match. Copying and assigning
 * both go through the setters, so each ident holds its own texts and frees them itself.
 */
#include "converter/model/scaled_part_ident.h"
#include "converter/model/model_support.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr double kSizeTolerance = 1e-6;

}  // namespace

// The members' default values are set before the assignment runs, so the setters free null here
// rather than an unset pointer.
ScaledPartIdent::ScaledPartIdent(const ScaledPartIdent& other) {
    *this = other;
}

ScaledPartIdent& ScaledPartIdent::operator=(const ScaledPartIdent& other) {
    model_key = other.model_key;
    id = other.id;
    mirrored = other.mirrored;
    size = other.size;
    gradingsystem = other.gradingsystem;
    // The setter copies before it frees, so assigning an ident to itself keeps its texts.
    setPartName(other.part_name);
    setReference(other.reference);
    return *this;
}

ScaledPartIdent::~ScaledPartIdent() {
    free(part_name);
    free(reference);
}

void ScaledPartIdent::setPartName(const char* text) {
    replaceOwnedText(part_name, text);
}

void ScaledPartIdent::setReference(const char* text) {
    replaceOwnedText(reference, text);
}

bool identsMatch(const ScaledPartIdent& a, const ScaledPartIdent& b) {
    if (!a.part_name || !b.part_name) {
        return a.model_key == b.model_key && a.id == b.id && a.mirrored == b.mirrored;
    }
    // With a reference on one side only, the keys decide.
    const bool sameModel =
        a.reference && b.reference ? strcmp(a.reference, b.reference) == 0 : a.model_key == b.model_key;
    return sameModel && strcmp(a.part_name, b.part_name) == 0 &&
           std::fabs(a.size - b.size) < kSizeTolerance && a.gradingsystem == b.gradingsystem &&
           a.mirrored == b.mirrored;
}
