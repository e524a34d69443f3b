// The matrices that place the DXF readers' shapes. Points are row vectors, so a product applies its
// left factor first.
#pragma once

#include "geometry/matrix4.h"

#include <libxml/tree.h>

Matrix4 dxfTranslation(double x, double y, double z);
Matrix4 dxfScaling(double x, double y, double z);
// A counter-clockwise turn about the Z axis by degrees.
Matrix4 dxfTurnAboutZ(double degrees);
// a x b x c: a first, c last.
Matrix4 dxfProduct(const Matrix4& a, const Matrix4& b, const Matrix4& c);

// How a reader takes an attribute as a number, with the value for a missing one.
using DxfNumberReader = double (*)(xmlNode* element, const char* name, double fallback);
// A block's shapes to an insert's: off the block's base point, scaled, then turned counter-clockwise
// about Z (the insert's rotation in degrees). Each copy's place follows as a translation.
Matrix4 dxfInsertMatrix(xmlNode* block, xmlNode* insert, DxfNumberReader number);
