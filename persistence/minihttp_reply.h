// The reply of one HTTP exchange: its status line and headers, then its body, unframed (by its
// Content-Length, in chunks, or up to the end of the connection) and inflated when gzip-encoded.
//
// A reply is read whole or not at all: a head that is no HTTP reply, a body shorter than its
// Content-Length, broken chunk framing or gzip data, silence beyond the connection's time-out and a
// transfer below its rate floor are failures. A failure is reported once on stderr and turns status
// into 408 (time-out, slowness) or 502 (a reply that cannot be read), so a caller that judges the
// exchange by its status sees it fail.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <memory>
#include <string>

#include "persistence/minihttp_connection.h"

class minihttp_reply {
  public:
    static constexpr int status_timed_out = 408;
    static constexpr int status_bad_reply = 502;

    // Reads the status line and the headers.
    explicit minihttp_reply(std::unique_ptr<minihttp_connection> connection);
    ~minihttp_reply();
    minihttp_reply(const minihttp_reply&) = delete;
    minihttp_reply& operator=(const minihttp_reply&) = delete;

    // The next bytes of the body into dest: their count (at most room), 0 once the body has ended
    // whole, -1 when it cannot be read whole.
    long read(char* dest, size_t room);
    // Ends the exchange as failed for reason (unless it failed already); answers -1.
    long fail(const std::string& reason);

    int status = 0;
    bool failed = false;

  private:
    enum class framing { length, chunked, until_close };

    bool read_head();
    bool take_header(const std::string& line);
    bool read_line(std::string& line);
    // Why reading from the connection failed: the connection's stall, or otherwise.
    std::string receive_failure(const std::string& otherwise) const;
    long read_raw(char* dest, size_t room);
    long read_framed(char* dest, size_t room);
    long read_chunked(char* dest, size_t room);
    bool next_chunk();
    long read_inflated(char* dest, size_t room);

    std::unique_ptr<minihttp_connection> connection;
    std::string pending;  // received but not yet consumed
    framing body_framing = framing::until_close;
    unsigned long long body_left = 0;  // length framing: body bytes still to come; chunked: of this chunk
    bool body_ended = false;
    bool gzip = false;
    bool inflater_ready = false;
    z_stream inflater{};
    char compressed[16384];
    size_t compressed_length = 0;
};
