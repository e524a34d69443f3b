/*
 * Keeps the card interface usable with no device behind it. Its own state is only errorCode,
 * cleared by reset, and the message builder, restarted there after the unanswered request.
 */
#include "drivers/qorbus_softplc_card.h"

#include "drivers/qorbus_frames.h"
#include "platform/program_log.h"

IBQorBusSoftPlcCard::IBQorBusSoftPlcCard() {
    fputs("Start IBQorBusSoftPlcCard\n", g_log_file);
}

IBQorBusSoftPlcCard::~IBQorBusSoftPlcCard() {
    fputs("Terminate IBQorBusSoftPlcCard\n", g_log_file);
}

void IBQorBusSoftPlcCard::reset() {
    errorCode = 0;
    send("R", '\0');
    receive(1);
    resetMessageBuilder();
}

void IBQorBusSoftPlcCard::clearError() {
    if (errorCode > 0 && errorCode != kQorBusDrivesNotEnabled) {
        reset();
    }
}
