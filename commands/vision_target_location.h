// Vision target location: printed material carries register marks whose outlines are part of the
// job, drawn with the head tool target_location_tool. The camera goes over each outline in turn, the
// vision program says where the mark really lies, and the job is fitted to the found marks (a shift
// for one, a turn for two, a turn and scales for three, a bilinear map for four to forty). Passes
// repeat while a mark lay far from the image centre, since the fit then rests on the camera's edge.
// GTK thread only.
#pragma once

#include <gtk/gtk.h>

// Menu locate_targets; also the repetitions' restart handler once autostart installed it, so every
// new sheet is located before it runs.
void on_locate_targets_activate(GtkAction* action, gpointer data);
