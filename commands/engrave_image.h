// The engraving image: opening a JPEG as the image to engrave (g_engrave_image, jobs/raster_image.h),
// discarding it, and placing its frame on the table (g_image_frame_corners,
// app/work_area_frame_state.h) from the engraving preferences. GTK thread only.
#pragma once

#include <gtk/gtk.h>

#include <atomic>

class RasterImage;

// Reading the engraving dialog leaves the frame as it is (a frame placed with the pointer stays);
// bound to keep_dim_checkbutton.
extern bool g_keep_engrave_dimensions;
// An engraving is under way, from the request of its worker until the worker has ended: the worker reads
// the image meanwhile, so opening or discarding an image and a second engraving are refused.
extern std::atomic<bool> g_engraving;

// While the controller runs or an engraving is under way: "Controller is running !" shown, and true.
bool refusedWhileEngraving();

// Menu open_image: refused on a slave head and while engraving; asks for a JPEG file, replaces the image
// by it ("Error opening engrave image !" when it cannot be used), makes the frame's height follow the
// image's proportions and places the frame.
void on_open_image_activate(GtkAction* action, gpointer data);
// Menu discard_image: refused while engraving; frees the image and redraws.
void on_discard_image_activate(GtkAction* action, gpointer data);

// A new image from the JPEG file at path, its texture made on the work area's GL context; none when the
// file cannot be opened (logged "Cannot open '%s'\n"), read or shown.
RasterImage* loadEngraveImage(const char* path);
// The frame from the preferences into g_image_frame_corners and, with an image loaded, into its corners,
// then a redraw.
void imageFrameCorners();
