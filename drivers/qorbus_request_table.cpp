/*
 * Keeps the rules of each card request in one constant table and runs single exchanges by them. A
 * caller names the request by id and passes the finished text; askCard looks up the row and hands
 * its rule to the card, which does the sending and repeating. Answers are judged either by the
 * row's expected beginning or by a check the caller supplies. requestText builds texts that carry
 * numbers.
 */
#include "drivers/qorbus_request_table.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <iterator>

namespace {

using Id = QorBusRequestId;

// retryOnCodeZero: "G", "V", "I*", "I%x" and "X" also try again after a miss without a fault code.
// drainAfterRetry is off for identification, identity, the status checks, "ZI", "L", "R" and the
// RS-485 tunnel.
const QorBusRequestRow kRequests[] = {
    {Id::Identify, "G", "", {5, true, false}},
    {Id::Version, "V", "", {2, true, false}},
    {Id::Identity, "V", "", {5, true, false}},
    {Id::Ready, "S", "", {2, false, false}},
    {Id::Status, "S", "", {2, false, false}},
    {Id::Initialised, "S", "", {3, false, false}},
    {Id::Enable, "E", "OK", {5, false, true}},
    {Id::Disable, "D", "OK", {5, false, true}},
    {Id::ConfirmHomed, "ZI", "OK", {5, false, false}},
    {Id::AllInputs, "I*", "", {1, true, true}},
    {Id::Input, "I%x", "", {1, true, true}},
    {Id::Output, "O%x=%d", "OK", {1, false, true}},
    {Id::Variables, "X", "X=", {1, true, true}},
    {Id::WriteVariables, "XW%04x%04x", "X=", {1, false, true}},
    {Id::Analog, "A%d", "A=", {1, false, true}},
    {Id::MotorCurrent, "#A%d", "#A=", {1, false, true}},
    {Id::AnalogOut, "Y%x=%04x", "OK", {1, false, true}},
    {Id::Positions, "P", "", {2, false, true}},
    {Id::Register, "L", "", {2, false, false}},
    {Id::CardMode, "C%1d", "OK", {4, false, true}},
    {Id::SerialOut, "J", "OK", {1, false, true, true}},
    {Id::Rs485Read, "JR", "", {2, false, false}},
    {Id::Rs485Write, "JW%02x:", "", {2, false, false}},
    {Id::Rs485Baud, "JB%d", "", {1, false, false}},
    {Id::Reset, "R", "R", {10, false, false}},
};

}  // namespace

// The search goes by id because the text is not unique: "S" stands in three rows and "V" in two,
// with different rules. A new id needs a row here, or the end of the table would be dereferenced.
const QorBusRequestRow& qorbusRequest(QorBusRequestId id) {
    const QorBusRequestRow* row = std::find_if(std::begin(kRequests), std::end(kRequests),
                                               [id](const QorBusRequestRow& r) { return r.id == id; });
    return *row;  // every id has its row
}

// The text is sent as given; the row's form is not consulted, so the caller must keep the two in
// step. CardMode with "C2", for example, waits for an answer beginning with "OK".
std::optional<std::string> askCard(IBQorBusCard& card, QorBusRequestId id, const std::string& text) {
    const QorBusRequestRow& row = qorbusRequest(id);
    return card.exchangeExpecting(text, row.rule, row.answer);
}

// Only the rule comes from the row. Its answer text is ignored, so the check must itself refuse
// whatever should be asked again.
std::optional<std::string> askCard(IBQorBusCard& card, QorBusRequestId id, const std::string& text,
                                   const std::function<AnswerVerdict(const std::string&)>& check) {
    return card.exchange(text, qorbusRequest(id).rule, check);
}

std::string requestText(const char* form, ...) {
    // Texts longer than 511 characters are cut off silently.
    char text[512];
    va_list arguments;
    va_start(arguments, form);
    vsnprintf(text, sizeof text, form, arguments);
    va_end(arguments);
    return text;
}
