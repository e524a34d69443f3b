#include "app/status_text.h"

#include "app/interim_handler.h"

void setStatusText(const char*) {
    logInterimHandler("setStatusText");
}
