// Small helpers that several command tests share: what a stop message records, whether a window shows,
// a numbered widget name and a prompt robot's transcript as one text.
#pragma once

#include "tests/support/commands/prompt_robot.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <string>

// The recorded line of a stop message confirmed with OK.
inline std::string stopMessage(const std::string& text) {
    return "message_dialog \"" + text + "\" [stop] -> ok";
}

inline bool onScreen(GtkWidget* window) {
    return window && GTK_WIDGET_VISIBLE(window) && GTK_WIDGET_MAPPED(window);
}

// The name the printf format makes of n, as the numbered widgets are named.
inline std::string numbered(const char* format, int n) {
    char name[32];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

inline std::string transcriptOf(const testsupport::PromptRobot& robot) {
    return testing::PrintToString(robot.transcript());
}
