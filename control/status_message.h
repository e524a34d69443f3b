// The status or error text that the main window's refresh shows: written by the controller, the
// planners, the tool warehouse and the soft-PLC program, read by the GUI thread.
#pragma once

#include <memory>
#include <string>

class StatusMessage {
  public:
    // Publishes a copy of text (none: no message). The copy is owned here, so a writer's buffer may
    // change or go away afterwards, and a reader on another thread sees either the old or the new
    // text whole.
    void set(const char* text);
    // The current text, or none; the text stays valid as long as the result is held.
    std::shared_ptr<const std::string> get() const;

  private:
    std::shared_ptr<const std::string> text_;
};

extern StatusMessage g_status_message;
