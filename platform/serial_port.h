// Serial lines through termios: Windows port names, line settings texts and reads with time-outs.
#pragma once

#include <termios.h>

#include <cstddef>
#include <string>

namespace platform {

// The device behind a port name: "COMn" or "COMn:" (any case, n from 1 to 256) is /dev/ttyS<n-1>,
// a name starting with "/" is used as it is; anything else gives "" (no usable device).
std::string serialDevicePath(const std::string& name);

// Puts the line settings of a text such as "19200,E,7,1" into attributes, in raw mode: parity N, E or
// O (any case), 5 to 8 data bits, 1 or 2 stop bits, a standard baud rate. False for any other text,
// leaving attributes as they were.
bool lineSettingsFromText(const std::string& settings, termios& attributes);

// One open serial line in raw mode; closed when destroyed.
class SerialPort {
  public:
    SerialPort() = default;
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens the named port (see serialDevicePath) for reading and writing, as no controlling
    // terminal, in raw mode; false when the name is unusable or the device is no terminal.
    bool open(const std::string& name);
    // Sets the line as lineSettingsFromText describes; false for a text it rejects or a closed port.
    bool applySettings(const std::string& settings);
    // Waits up to timeoutMs (a negative time-out counts as 0) for data and returns what is there at
    // once: the byte count, 0 after the time-out, -1 on an error or a hung-up line.
    int read(void* buf, size_t len, int timeoutMs);
    // Reads until len bytes came or timeoutMs passed in all; the byte count, -1 on an error.
    int readExact(void* buf, size_t len, int timeoutMs);
    // Writes all len bytes; len, or -1 on an error.
    int write(const void* buf, size_t len);
    void close();

    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }

  private:
    int fd_ = -1;
};

}  // namespace platform
