// The PLC computer link, ASCII format 1, over a serial line: one request frame out, one reply in.
//
// A frame is ENQ, the text, then the byte sum of the text modulo 256 as two upper-case hexadecimal
// digits. Every text starts with the station and the PC number ("%02X%02X"), a two-letter command
// and the message-wait digit "2". A reply starts with STX (data follows, ended by ETX and two sum
// digits), ACK (a write was done) or NAK (refused), then the station and PC number it comes from.
//
// Each request is sent at most three times: the first reply of the expected kind, from the station
// and PC asked and with its sum right, ends it; a silent line or any other reply leads to the next
// sending. Whole replies of other stations are skipped while the wait lasts. With 500 ms allowed for
// each byte, a silent PLC fails a request in about 1.5 s. A request that succeeded after silent
// sendings waits, as long again as it took and a byte wait more, for the replies a slow PLC still
// owes those sendings, so that they never answer the next request.
#pragma once

#include "platform/serial_port.h"

#include <memory>
#include <optional>
#include <string>

using MelsecPort = std::unique_ptr<platform::SerialPort>;

// The PC number of the CPU the link module sits on; every request of this system goes to it.
constexpr int kMelsecLocalPc = 255;

// The line settings of a baud rate: "19200,E,7,1" for 19200, "9600,E,7,1" for anything else.
const char* melsecLineSettings(int baudRate);

// The named port with the line settings of baudRate; empty when it cannot be opened or set.
MelsecPort melsecOpenPort(const char* device, int baudRate);

// Sends one frame with text and reads the reply: replyLength bytes, or less when it starts with NAK
// or its ETX has come with the two sum digits after it. Whole replies of other stations are skipped.
// None when the frame could not be written or the line stayed silent for 500 ms before the reply
// was whole.
std::optional<std::string> melsecTransact(platform::SerialPort& port, const char* text, int replyLength);

// Each request answers whether the PLC replied as expected within three sendings; a read leaves
// *value untouched when it did not.
bool melsecReadPcType(platform::SerialPort& port, int station, int pc, int* type);
bool melsecReadBit(platform::SerialPort& port, int station, int pc, const char* device, int* value);
bool melsecReadWord(platform::SerialPort& port, int station, int pc, const char* device, int* value);
bool melsecWriteBit(platform::SerialPort& port, int station, int pc, const char* device, bool value);
// Only the low 16 bits of value are sent: the device is one 16-bit word.
bool melsecWriteWord(platform::SerialPort& port, int station, int pc, const char* device, int value);
bool melsecRemoteRunStop(platform::SerialPort& port, int station, int pc, bool run);

// Closes the port when open and leaves the handle empty.
void melsecClosePort(MelsecPort& port);
