// The class records of the nesting data model and kelvane's registration of them.
//
// A record registers its class when it is constructed. Static records would register only when
// the linker keeps their file, and kelvane meets models only in files (the stroke font), so a static
// library could leave a class out that nothing but a file names. The records are therefore made
// together, in a fixed order, by the first call of modelClassRecords(), which kelvane's entry makes
// before anything else through cnvRegisterModelClasses().
#pragma once

#include "persistence/storable_class.h"

struct ModelClassRecords {
    storable_class basemodel;
    storable_class basepart;
    storable_class basescaledpart;
    storable_class model;
    storable_class part;
    storable_class scaledpart;
};

// Made and registered at the first call, never destroyed.
const ModelClassRecords& modelClassRecords();

// The model classes in the order above; the line and property table classes, which the model's
// files hold as well, are linked with them and register on their own.
void cnvRegisterModelClasses();
