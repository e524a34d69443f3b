// The matrices that place the DXF reader's shapes. Points are row vectors, so a product applies its
// left factor first.
#pragma once

#include "geometry/matrix4.h"

Matrix4 dxfTranslation(double x, double y, double z);
Matrix4 dxfScaling(double x, double y, double z);
// A counter-clockwise turn about the Z axis by degrees.
Matrix4 dxfTurnAboutZ(double degrees);
// a x b x c: a first, c last.
Matrix4 dxfProduct(const Matrix4& a, const Matrix4& b, const Matrix4& c);
