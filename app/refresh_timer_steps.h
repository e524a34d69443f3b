// The status refresh's steps, in the files that hold them; onRefreshTimer (app/refresh_timer.cpp)
// runs them in order. GTK thread only.
#pragma once

#include <gtk/gtk.h>

class QorControl;

// The main-window widgets the refresh writes, looked up once for each main window.
enum RefreshWidget {
    kElapsedTimeEntry,
    kInstantSpeedEntry,
    kToolEntry,
    kStatusButton,
    kMainHruler,
    kMainVruler,
    kIntensityHscale,
    kIntensity2Hscale,
    kSpeedHscale,
    kInstantIntensityEntry,
};
// Looks them up in the current main window unless kept from an earlier tick.
void lookUpRefreshWidgets();
// The widget as last looked up; none before the first lookup or when the window lacks it.
GtkWidget* refreshWidget(RefreshWidget which);
// The widgets of the current main window are kept (the first tick of a window has not looked them up).
bool refreshWidgetsKept();

// True when the window exists and is shown.
bool windowShown(GtkWidget* window);

// The end of a run (g_worker_finished seen): true when the tick ends here.
bool refreshRunEnded(QorControl& controller);
// Repetitions of the job: true when the tick ends here.
bool refreshRepetition();
// The machine is idle: keys, hardware check, drive positions, message hiding, drive switch-off.
// True when the tick ends here.
bool refreshIdle(QorControl& controller);
// A run is in progress (or just ended, or the command server moved the machine): messages, displays,
// multi-head duties, view and status bar.
void refreshBusy(QorControl& controller);
// Both branches: the intensity, spindle-speed and speed sliders follow the controller.
void refreshSliders(QorControl& controller);
// A job whose file changed on disk is loaded again while the machine is idle.
void reloadChangedJobFile(QorControl& controller);
