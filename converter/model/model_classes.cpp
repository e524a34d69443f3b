/*
 * Builds the six model class records together on first use and returns that same set on later
 * calls.
 */
#include "converter/model/model_classes.h"

#include "converter/model/vbase_model.h"
#include "converter/model/vbase_part.h"
#include "converter/model/vbase_scaled_part.h"
#include "converter/polyline/vpolyline.h"
#include "converter/polyline/vproperty_table.h"

const ModelClassRecords& modelClassRecords() {
    // The initialiser follows the member order of the struct, and the braces build members from
    // first to last, so swapping two rows would give a record the wrong name and creator.
    static const auto* records = new ModelClassRecords{
        {"basemodel", &VBaseModel::create},
        {"basepart", &VBasePart::create},
        {"basescaledpart", &VBaseScaledPart::create},
        {"model", &VModel::create},
        {"part", &VPart::create},
        {"scaledpart", &VScaledPart::create},
    };
    return *records;
}

void cnvRegisterModelClasses() {
    modelClassRecords();
    // Taking their records' addresses keeps the files that register these two in the program.
    static const storable_class* const held[] = {&VPolyline::record, &VPropertyTable::record};
    (void)held;
}
