// The 3D view's frame: the job, the head, the tool centre point and the axis cross, turned and zoomed
// about the view's centre, on the projection the configure handler loaded.
#pragma once

#include <gtk/gtk.h>
#include <gtk/gtkgl.h>

// Makes the 3D area's GL context current; its drawable, or none before the area is realized.
GdkGLDrawable* makeView3dCurrent();
// One frame into the back buffer of the current drawable, then swapped.
void drawView3dFrame(GdkGLDrawable* drawable);
