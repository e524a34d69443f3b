/*
 * Defines the canvas pointer that all drawing code shares, initially null.
 */
#include "geometry/gl_canvas.h"

GlCanvas* g_gl_canvas = nullptr;
