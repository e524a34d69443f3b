/*
 * Puts a resolver in place that answers handler names with recording closures, for as long as a
 * recorder lives. Each closure carries its row's name and data; when a signal fires, its
 * marshaller appends a call to the recorder that a file-wide pointer names. That pointer holds a
 * single recorder, so lifetimes must not overlap.
 */
#include "tests/support/dialogs/handler_recorder.h"

#include "dialogs/dialog_handlers.h"

namespace testsupport {
namespace {

HandlerRecorder* g_active_recorder = nullptr;

// What a recording closure knows: the name its row gave and the row's user data.
struct RecordedRow {
    std::string handler;
    gpointer data;
};

void forgetRow(gpointer row, GClosure*) {
    delete static_cast<RecordedRow*>(row);
}

}  // namespace

HandlerRecorder::HandlerRecorder() {
    g_active_recorder = this;
    installHandlerResolver(recordingClosure);
}

HandlerRecorder::~HandlerRecorder() {
    installHandlerResolver(nullptr);
    g_active_recorder = nullptr;
}

GClosure* HandlerRecorder::recordingClosure(const char* name, gpointer data, bool) {
    auto* row = new RecordedRow{name, data};
    GClosure* closure = g_closure_new_simple(sizeof(GClosure), row);
    // The closure owns the row: it is freed when the closure is finalized, as when its widget goes
    // away.
    g_closure_add_finalize_notifier(closure, row, forgetRow);
    g_closure_set_marshal(closure, record);
    return closure;
}

void HandlerRecorder::record(GClosure* closure, GValue* answer, guint count, const GValue* params, gpointer,
                             gpointer) {
    const auto* row = static_cast<const RecordedRow*>(closure->data);
    // A closure can outlive the recorder with its widget; its signals then go unrecorded.
    if (g_active_recorder) {
        GObject* emitter = count > 0 ? static_cast<GObject*>(g_value_peek_pointer(params)) : nullptr;
        g_active_recorder->calls_.push_back({row->handler, row->data, emitter});
    }
    if (answer && G_VALUE_HOLDS_BOOLEAN(answer)) {
        g_value_set_boolean(answer, FALSE);
    }
}

}  // namespace testsupport
