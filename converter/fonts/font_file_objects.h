// What a font file read leaves behind: besides the model the font uses, a file may hold other models,
// parts, scaled parts or lines, and one member may be named by two owners. None of it may outlive
// the load, and nothing may be deleted twice.
#pragma once

#include "persistence/col_list.h"

class storable;
class VModel;

// Deletes every object of the read, model (may be null) included. Each member goes to the first
// owner that holds it, the model's tree first, and leaves the lists of later owners; then every
// object that no owner holds is deleted, and with it its members.
void deleteFontFileObjects(const col_list<storable>& objects, VModel* model);
