// Recording the handlers windows connect: while a HandlerRecorder lives, every handler a signal row
// names (GTK's own aside) connects to a recorder that notes the handler's name, its user data and the
// widget that emitted its signal each time, and answers no event.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace testsupport {

struct HandlerCall {
    std::string handler;
    gpointer data;
    GObject* emitter;
};

class HandlerRecorder {
  public:
    HandlerRecorder();
    ~HandlerRecorder();
    HandlerRecorder(const HandlerRecorder&) = delete;
    HandlerRecorder& operator=(const HandlerRecorder&) = delete;

    const std::vector<HandlerCall>& calls() const { return calls_; }

  private:
    static GClosure* recordingClosure(const char* name, gpointer data, bool swapped);
    static void record(GClosure* closure, GValue* answer, guint count, const GValue* params, gpointer hint,
                       gpointer marshal_data);

    std::vector<HandlerCall> calls_;
};

}  // namespace testsupport
