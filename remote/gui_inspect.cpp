// The GUI inspection and remote operation commands: a client lists the open dialogs, reads and sets
// their widgets, presses buttons, clicks in the work area and reads the selection. All widget work
// runs on the GTK thread through g_gui_port: reads wait for it, actions are posted and answered at
// once. The reads do not set g_remote_request: a job request the refresh timer handles meanwhile
// would take the waiting connection for its own and answer it a second time.
#include "remote/gui_inspect.h"

#include "jobs/job.h"
#include "platform/program_log.h"
#include "program/cnc_program.h"
#include "remote/ctrl_log_text.h"
#include "remote/ctrl_server.h"
#include "remote/gui_port.h"
#include "remote/remote_request.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

constexpr int kMaxFormWords = 255;         // words of one setFormValues after its dialog
constexpr size_t kSelectionText = 524187;  // getSelectedLines stops once its text is longer
constexpr std::chrono::milliseconds kSetFormPause{50};

// Runs read on the GTK thread and returns what it gave; none without a GUI or when the server stops
// first. The result lives in storage of its own: work given up on still runs later.
template <class Result>
std::optional<Result> inspectRead(const CtrlServer& server, std::function<Result(GuiPort&)> read) {
    GuiPort* const port = g_gui_port;
    if (!port) {
        return std::nullopt;
    }
    auto result = std::make_shared<Result>();
    const bool ran = port->runAndWait([port, result, read = std::move(read)] { *result = read(*port); },
                                      [&server] { return server.stopRequested(); });
    return ran ? std::optional<Result>(std::move(*result)) : std::nullopt;
}

std::optional<GuiLookup> inspectLookUp(const CtrlServer& server, const std::string& dialog,
                                       const std::string& widget) {
    return inspectRead<GuiLookup>(
        server, [dialog, widget](GuiPort& port) { return port.lookUpWidget(dialog, widget); });
}

// The outcome of getFormValues on the GTK thread: the reply, or the widget name that was not found.
struct FormRead {
    GuiLookup found = GuiLookup::kFound;
    std::string missing;
    std::string text;
};

FormRead readFormValues(GuiPort& port, const std::string& dialog, const std::vector<std::string>& widgets) {
    FormRead read;
    if (port.lookUpWidget(dialog, "") == GuiLookup::kNoDialog) {
        read.found = GuiLookup::kNoDialog;
        return read;
    }
    FormValuesReply reply(CtrlServer::kReplyBufferSize - 3);
    for (const std::string& widget : widgets) {
        const std::optional<std::string> value = port.formValue(dialog, widget);
        if (!value) {
            read.found = GuiLookup::kNoWidget;
            read.missing = widget;
            return read;
        }
        reply.add(*value);
    }
    read.text = reply.close();
    return read;
}

std::vector<std::string> inspectRestOfLine(CtrlServer& server, size_t most) {
    std::vector<std::string> words;
    while (words.size() < most) {
        const char* word = server.nextToken();
        if (!word) {
            break;
        }
        words.emplace_back(word);
    }
    return words;
}

}  // namespace

int takeCallbackMode(std::string& widget) {
    const size_t length = widget.size();
    if (length < 3 || widget[length - 2] != '#') {
        return -1;
    }
    const int mode = widget[length - 1] - '0';
    widget.resize(length - 2);
    return mode;
}

const char* callbackSignal(int mode) {
    switch (mode) {
        case 1:
            return "pressed";
        case 0:
            return "released";
        default:
            return "activate";
    }
}

void FormValuesReply::add(const std::string& value) {
    if (full_) {
        return;
    }
    // The comma or the closing bracket after the value needs one more; a text already at the limit
    // has no room left at all (the subtraction must not wrap around).
    const size_t room = limit_ - std::min(limit_, text_.size() + 1);
    if (text_.size() + value.size() + 1 <= limit_) {
        text_ += value + ",";
        return;
    }
    full_ = true;
    if (value.size() > 1 && value.front() == '"' && room >= 2) {
        text_ += value.substr(0, room - 1) + "\",";
    }
}

std::string FormValuesReply::close() const {
    std::string text = text_;
    if (text.back() == ',') {
        text.back() = ']';
    } else {
        text += ']';
    }
    return text + "\r\n";
}

void CtrlServer::getOpenDialogs(CtrlConnection& connection) {
    const std::optional<std::vector<std::string>> names =
        inspectRead<std::vector<std::string>>(*this, [](GuiPort& port) { return port.openDialogNames(); });
    if (!names) {
        notServed(connection);
        return;
    }
    std::string list;
    for (const std::string& name : *names) {
        list += (list.empty() ? "\"" : ",\"") + name + "\"";
    }
    reply(connection, "OK: [%s]", list.c_str());
}

void CtrlServer::getFormValues(CtrlConnection& connection) {
    const char* dialogWord = nextToken();
    if (!dialogWord) {
        reply(connection, "ERROR: No dialog name");
        return;
    }
    const std::string dialog = dialogWord;
    const std::vector<std::string> widgets = inspectRestOfLine(*this, kReceiveBufferSize);
    const std::optional<FormRead> read = inspectRead<FormRead>(
        *this, [dialog, widgets](GuiPort& port) { return readFormValues(port, dialog, widgets); });
    if (!read) {
        notServed(connection);
    } else if (read->found == GuiLookup::kNoDialog) {
        reply(connection, "ERROR: Invalid dialog name");
    } else if (read->found == GuiLookup::kNoWidget) {
        std::fprintf(g_log_file, "ERROR: Invalid widget name %s\n", ctrlLogText(read->missing).c_str());
        reply(connection, "ERROR: Invalid widget name %s", read->missing.c_str());
    } else {
        sendRaw(connection, std::string(read->text));
    }
}

void CtrlServer::setFormValues(CtrlConnection& connection) {
    const char* dialogWord = nextToken();
    if (!dialogWord) {
        reply(connection, "ERROR: No dialog name");
        return;
    }
    const std::string dialog = dialogWord;
    const std::optional<GuiLookup> found = inspectLookUp(*this, dialog, "");
    if (!found) {
        notServed(connection);
        return;
    }
    if (*found == GuiLookup::kNoDialog) {
        reply(connection, "ERROR: Invalid dialog name");
        return;
    }
    remotePost([dialog, words = inspectRestOfLine(*this, kMaxFormWords)](GuiPort& port) {
        port.setFormValues(dialog, words);
    });
    std::this_thread::sleep_for(kSetFormPause);
    reply(connection, "OK: Doing");
}

void CtrlServer::executeGUICallback(CtrlConnection& connection) {
    const char* widgetWord = nextToken();
    const char* dialogWord = nextToken();
    if (!widgetWord) {
        reply(connection, "ERROR: Invalid command");
        return;
    }
    const std::string dialog = dialogWord ? dialogWord : "";
    std::string widget = widgetWord;
    const int mode = takeCallbackMode(widget);
    const std::optional<GuiLookup> found = inspectLookUp(*this, dialog, widget);
    if (!found) {
        notServed(connection);
        return;
    }
    if (*found != GuiLookup::kFound) {
        reply(connection,
              *found == GuiLookup::kNoDialog ? "ERROR: Invalid dialog name" : "ERROR: Invalid widget name");
        return;
    }
    RemotePressMemory& last = press_memory_;
    // A held press is released before anything else is done, unless this is its own release (or a
    // press again): one press and one release, never two releases.
    const bool sameWidget = last.widget == widget && last.dialog == dialog;
    if (last.mode == 1 && !last.widget.empty() && !(sameWidget && (mode == 0 || mode == 1))) {
        remotePost([last](GuiPort& port) { port.emitWidgetSignal(last.dialog, last.widget, "released"); });
    }
    last = RemotePressMemory{mode, dialog, widget};
    remotePost([dialog, widget, mode](GuiPort& port) {
        port.emitWidgetSignal(dialog, widget, callbackSignal(mode));
    });
    reply(connection, "OK: Doing");
}

void CtrlServer::mouseEvent(CtrlConnection& connection) {
    double x = 0;
    double y = 0;
    int button = 0;
    // A coordinate that is no finite number would reach the view's arithmetic as one.
    if (nextNumber(x) != Number::kRead || nextNumber(y) != Number::kRead || !nextInt(button)) {
        reply(connection, "ERROR: Invalid event");
        return;
    }
    // The event is kept for the next command only once it has been handed over.
    RemotePointerEvent event = pointer_event_;
    event.x = x;
    event.y = y;
    const auto deliver = [](RemotePointerEvent copy) {
        return remotePost([copy](GuiPort& port) { port.deliverPointerEvent(copy); });
    };
    if (button > 0) {
        RemotePointerEvent approach = event;
        approach.kind = RemotePointerEvent::Kind::kMotion;
        approach.held_button = 0;
        if (!deliver(approach)) {
            notServed(connection);
            return;
        }
        event.button = button;
        event.held_button = button == 1 || button == 2 ? button : 0;
        event.kind = RemotePointerEvent::Kind::kPress;
    } else {
        event.kind = button == -1 ? RemotePointerEvent::Kind::kRelease : RemotePointerEvent::Kind::kMotion;
    }
    if (!deliver(event)) {
        notServed(connection);
        return;
    }
    pointer_event_ = event;
    reply(connection, "OK: Dispached");
}

void CtrlServer::getSelectedLines(CtrlConnection& connection) {
    const std::optional<std::vector<int>> ids =
        inspectRead<std::vector<int>>(*this, [](GuiPort& port) { return port.selectedLineIds(); });
    if (!ids) {
        notServed(connection);
        return;
    }
    std::string text = "OK: [";
    for (const int id : *ids) {
        if (text.size() > kSelectionText) {
            break;
        }
        text += std::to_string(id) + ",";
    }
    if (text.back() == ',') {
        text.pop_back();
    }
    sendRaw(connection, text + "]\r\n");
}

void CtrlServer::dumpCNCActions(CtrlConnection& connection) {
    const std::shared_ptr<Job> job = currentJob();
    if (job && job->cnc_program) {
        const CncProgram::BusyHold hold(*job->cnc_program);  // a reload rewrites the actions under it
        job->cnc_program->dumpActions();
        reply(connection, "OK: Check std-err output window");
    } else {
        reply(connection, "ERROR: No CNC Job present");
    }
}
