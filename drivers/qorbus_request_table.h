// The QorBUS requests as data: what each request sends, how long its answer may take, what its
// answer begins with, and how the exchange rule treats it. Card-local numbers fill the printf forms.
#pragma once

#include "drivers/qorbus_card.h"

#include <string>

enum class QorBusRequestId {
    Identify,        // "G"
    Version,         // "V" during identification
    Identity,        // "V" of the identity check
    Ready,           // "S" of the readiness check
    Status,          // "S" of the card status poll
    Initialised,     // "S" of the initialisation check
    Enable,          // "E"
    Disable,         // "D"
    ConfirmHomed,    // "ZI"
    AllInputs,       // "I*"
    Input,           // "I%x"
    Output,          // "O%x=%d"
    Variables,       // "X"
    WriteVariables,  // "XW%04x%04x"
    Analog,          // "A%d"
    MotorCurrent,    // "#A%d"
    AnalogOut,       // "Y%x=%04x"
    Positions,       // "P"
    Register,        // "L"
    CardMode,        // "C%1d"
    SerialOut,       // "J" + hex bytes
    Rs485Read,       // "JR" / "#JR"
    Rs485Write,      // "JW%02x:" / "#JW%02x:" + bytes
    Rs485Baud,       // "JB%d" / "#JB%d"
    Reset,           // "R"
};

struct QorBusRequestRow {
    QorBusRequestId id;
    const char* form;    // the request text, or its printf form
    const char* answer;  // what the expected answer begins with; "" for answers read by their own form
    QorBusRequestRule rule;
};

const QorBusRequestRow& qorbusRequest(QorBusRequestId id);

// One exchange of a row's request: the accepted answer or nullopt. An answer that does not begin
// with the row's answer text is stale and sends the request again.
std::optional<std::string> askCard(IBQorBusCard& card, QorBusRequestId id, const std::string& text);
// As askCard, with the request's own judgement of each answer.
std::optional<std::string> askCard(IBQorBusCard& card, QorBusRequestId id, const std::string& text,
                                   const std::function<AnswerVerdict(const std::string&)>& check);

// Requests that go to every card at once, with the t of their collection.
constexpr int kCollectInputsT = 2;  // broadcast "I*"
constexpr int kCollectValuesT = 3;  // "B", "AC"/"A2", "T"/"#T"

// printf into a std::string.
std::string requestText(const char* form, ...) __attribute__((format(printf, 1, 2)));
