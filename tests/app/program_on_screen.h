// Looking at the running qorcontrol program from outside as the working-day tests do: xdotool for keys
// and clicks, a GTK module loaded into the program that lists where its named widgets are, the command
// server's getStatus words, and screenshots of the whole screen.
#pragma once

#include "tests/support/temp_dir.h"

#include <gdk/gdk.h>

#include <functional>
#include <optional>
#include <string>

namespace qortest {

// The demo profile with the command server's account the tests' loopback clients log in with
// (kOperatorLogin).
std::string demoProfileWithOperatorAccount();
constexpr const char* kOperatorLogin = "USER operator day-shift";

// Polls until done says yes or limitS seconds have passed; whether it said yes.
bool waitUntil(int limitS, const std::function<bool()>& done);
// Runs xdotool with these words; true when it succeeded.
bool xdotool(const std::string& words);
// The value of one word=value pair of a getStatus reply; "" when it is not there.
std::string statusValue(const std::string& reply, const std::string& word);
// Saves what the screen shows as the artifact file name (a PNG); whether it was saved. The screen, not
// one window's own contents: the dialogs a step opened are part of what the operator sees.
bool saveScreenshot(GdkDisplay* display, const std::string& name);

// The script of a stand-in for the operator's text editor, made in folder, that stays open until the
// test lets it go: run as $VISUAL, it notes its arguments ("args") and that it is open ("open") in
// folder, waits for the file "release" there (at most half a minute, so a program that waits for it
// still goes on), writes editedDrawing over the file named after its "--" and ends ("ended").
std::string writeSleepingEditor(const testsupport::TempDir& folder, const std::string& editedDrawing);

// A named widget's place in root-window pixels.
struct WidgetPlace {
    int left = 0, top = 0, width = 0, height = 0;
};

// The places module (WIDGET_PLACES_MODULE) of one program run, answering in answerFile.
class WidgetPlaces {
  public:
    explicit WidgetPlaces(std::string answerFile) : answer_(std::move(answerFile)) {}
    // What the program's environment needs for the module to load and answer.
    std::string modulesVariable() const;
    std::string answerVariable() const;
    // Where the named widgets are, one "window widget x y width height" line each, as the module in the
    // program answers within limitS seconds once the window manager has answered everything the program
    // asked of its windows; "" when it did not.
    std::string live(int limitS) const;

  private:
    std::string answer_;
};

// The widget's place in such an answer, when it is listed there with a size. A popup menu goes by the
// name of its menu.
std::optional<WidgetPlace> placeIn(const std::string& places, const std::string& window,
                                   const std::string& widget);

}  // namespace qortest
