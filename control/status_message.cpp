/*
 * Swaps the text as a whole shared pointer by atomic store and load; a null text leaves get an
 * empty pointer.
 */
#include "control/status_message.h"

StatusMessage g_status_message;

void StatusMessage::set(const char* text) {
    std::shared_ptr<const std::string> copy;
    if (text) {
        copy = std::make_shared<const std::string>(text);
    }
    std::atomic_store(&text_, std::move(copy));
}

std::shared_ptr<const std::string> StatusMessage::get() const {
    return std::atomic_load(&text_);
}
