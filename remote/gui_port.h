// GuiPort: the one way remote/ reaches the GUI, which it may not include. The GUI installs its port
// at start; until then, and in tests that install none, there is no port. Work handed over runs on
// the GTK thread; a caller must not hold a ControllerUse while it waits for that work, since the GTK
// thread may itself be waiting for the controller's guards to be released.
#pragma once

#include "remote/gui_inspect.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class GuiPort {
  public:
    virtual ~GuiPort() = default;
    // Runs work on the GTK thread and returns true once it has run; false when giveUp held first
    // (checked at the start and after each wakeWaiters). Work given up on still runs later.
    virtual bool runAndWait(std::function<void()> work, std::function<bool()> giveUp) = 0;
    bool runAndWait(std::function<void()> work) {
        return runAndWait(std::move(work), [] { return false; });
    }
    // Makes every waiting runAndWait check its giveUp again.
    virtual void wakeWaiters() = 0;
    // Hands work to the GTK thread and returns at once.
    virtual void post(std::function<void()> work) = 0;
    // Hands work to the GTK thread that runs again on each idle pass for as long as it returns true.
    virtual void postRetried(std::function<bool()> work) = 0;
    // Shows text in the program's message window, without waiting for the operator.
    virtual void showMessage(const std::string& text) = 0;
    // The GUI's reload of the preferences with a new controller, on the GTK thread: true while the
    // controller runs (try again later), false once done.
    virtual bool reloadPreferences() = 0;
    // What the next click in the work area does (the GUI's pointer mode), as the status reports it.
    virtual int editMode() = 0;
    // The platform's hook around machine work: true before it, false after.
    virtual bool machineWorkHook(bool starting) = 0;
    // Starts entry(argument) as a joinable worker through the GUI's thread launcher (one worker at a
    // time: the previous one is joined first) and returns once it has started; false when it could
    // not be started, entry then never runs.
    using WorkerEntry = void* (*)(void*);
    virtual bool requestThread(WorkerEntry entry, void* argument) = 0;

    // The remote job commands' work, on the GTK thread: a job file loaded, a production-server job
    // fetched (0 or below: the next queued one), the current job started as the operator starts it,
    // and a job request by its code (remote/job_request.h).
    virtual void loadJobFile(const std::string& path) = 0;
    virtual void downloadServerJob(int job) = 0;
    virtual void startJob() = 0;
    virtual void serverJobRequest(int code) = 0;
    // The remote inspection commands' work, on the GTK thread. A dialog is named by its widget name,
    // "" being the main window; a widget by its name in that dialog.
    virtual std::vector<std::string> openDialogNames() = 0;
    virtual GuiLookup lookUpWidget(const std::string& dialog, const std::string& widget) = 0;
    // The widget's value as getFormValues sends it; none when there is no such widget.
    virtual std::optional<std::string> formValue(const std::string& dialog, const std::string& widget) = 0;
    // Pairs of widget name and value, up to the first unpaired word or unknown name.
    virtual void setFormValues(const std::string& dialog, const std::vector<std::string>& words) = 0;
    virtual void emitWidgetSignal(const std::string& dialog, const std::string& widget,
                                  const char* signal) = 0;
    virtual void deliverPointerEvent(const RemotePointerEvent& event) = 0;
    // The ids of the selected lines, from the selection's cursor on.
    virtual std::vector<int> selectedLineIds() = 0;
};

// The GUI's port, none until the GUI installs it.
extern GuiPort* g_gui_port;
