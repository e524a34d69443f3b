/*
 * Helpers with which a test steers and watches a program running in another process, through the
 * shell, the screen and files both sides can reach. waitUntil is the polling loop, and
 * WidgetPlaces::live uses it to wait for the answer file that the module inside the program
 * writes. placeIn then picks one widget out of that answer. The two variables WidgetPlaces
 * supplies must be in the program's environment when it starts, as GTK loads its modules during
 * initialisation.
 */
#include "tests/app/program_on_screen.h"

#include "tests/app/qorcontrol_process.h"
#include "tests/support/gui/gui_session.h"
#include "tests/support/temp_dir.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace qortest {

std::string demoProfileWithOperatorAccount() {
    std::string profile = demoProfile();
    // The entries go in just before the last closing tag, so they belong to the object that ends
    // there. A profile without that tag makes insert throw std::out_of_range.
    profile.insert(profile.rfind("</object>"),
                   "<string name=\"server_username\">operator</string>\n<string "
                   "name=\"server_password\">day-shift</string>\n");
    return profile;
}

bool waitUntil(int limitS, const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(limitS);
    // The condition is asked before the clock, so it is tried at least once, and once more after
    // the last sleep. The limit does not interrupt a slow call of done.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

bool xdotool(const std::string& words) {
    // The words pass through a shell, so a caller must quote whatever the shell would otherwise
    // split or expand.
    return std::system(("xdotool " + words + " >/dev/null 2>&1").c_str()) == 0;
}

std::string statusValue(const std::string& reply, const std::string& word) {
    // The word must follow a bracket or a space, so it cannot match the tail of a longer word. In
    // "(running=0 " the match is at 0, and 0 + 7 + 2 skips the bracket, the word and the equals
    // sign to reach "0".
    for (const char* before : {"(", " "}) {
        const size_t at = reply.find(before + word + "=");
        if (at != std::string::npos) {
            const size_t from = at + word.size() + 2;
            return reply.substr(from, reply.find_first_of(" )", from) - from);
        }
    }
    return "";
}

bool saveScreenshot(GdkDisplay* display, const std::string& name) {
    GdkWindow* root = gdk_screen_get_root_window(gdk_display_get_default_screen(display));
    int width = 0, height = 0;
    gdk_drawable_get_size(root, &width, &height);
    GdkPixbuf* picture = gdk_pixbuf_get_from_drawable(nullptr, root, gdk_drawable_get_colormap(root), 0, 0, 0,
                                                      0, width, height);
    const bool saved =
        picture && gdk_pixbuf_save(picture, testsupport::artifactPath(name).c_str(), "png", nullptr, nullptr);
    if (picture) {
        g_object_unref(picture);
    }
    return saved;
}

std::string writeSleepingEditor(const testsupport::TempDir& folder, const std::string& editedDrawing) {
    const std::string edited = folder.file("edited");
    testsupport::writeFile(edited, editedDrawing);
    const std::string script = folder.file("editor.sh");
    // The arguments are written before "open" appears, so a test that sees "open" can read them.
    // The loop makes at most 300 waits of 0.1 s, about 30 s, and "$2" is the file name that
    // follows "--".
    testsupport::writeFile(script, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + folder.file("args") +
                                       "\"\ntouch \"" + folder.file("open") + "\"\nn=0\nwhile [ ! -e \"" +
                                       folder.file("release") +
                                       "\" ] && [ $n -lt 300 ]; do\n  sleep 0.1; n=$((n+1))\ndone\ncp \"" +
                                       edited + "\" \"$2\"\ntouch \"" + folder.file("ended") + "\"\n");
    chmod(script.c_str(), 0755);
    return script;
}

std::string WidgetPlaces::modulesVariable() const {
    return std::string("GTK_MODULES=") + WIDGET_PLACES_MODULE;
}

std::string WidgetPlaces::answerVariable() const {
    return "QOR_WIDGET_PLACES=" + answer_;
}

std::string WidgetPlaces::live(int limitS) const {
    // The old answer goes before the request is made, so any text read afterwards belongs to this
    // request. An empty file counts as no answer yet.
    std::remove(answer_.c_str());
    if (!testsupport::writeFile(answer_ + ".request", "")) {
        return "";
    }
    std::string places;
    waitUntil(limitS, [&] { return !(places = testsupport::readFile(answer_)).empty(); });
    return places;
}

std::optional<WidgetPlace> placeIn(const std::string& places, const std::string& window,
                                   const std::string& widget) {
    std::istringstream lines(places);
    std::string listedWindow, listedWidget;
    WidgetPlace place;
    while (lines >> listedWindow >> listedWidget >> place.left >> place.top >> place.width >> place.height) {
        // An entry without a size is passed over and the search goes on, so a later entry of the
        // same names can still match.
        if (listedWindow == window && listedWidget == widget && place.width > 0 && place.height > 0) {
            return place;
        }
    }
    return std::nullopt;
}

}  // namespace qortest
