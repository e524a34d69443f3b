/*
 * Reads one HTTP reply from a connection: the head at construction, then the body piece by piece
 * through read. For a gzip body read_inflated draws its input from read_framed, which otherwise
 * serves the caller directly and uses read_chunked for chunked bodies. Bytes received while
 * looking for a line end wait in pending, and read_raw hands them out before it asks the
 * connection again. The first failure sets failed and status, and read returns -1 from then on.
 */
#include "persistence/minihttp_reply.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Longest status line and header block a reply may have.
constexpr size_t head_limit = 65536;

std::string trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t");
    size_t last = text.find_last_not_of(" \t\r");
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// A whole non-negative number in base, nothing else; false when there is none or it overflows.
bool parse_number(const std::string& text, int base, unsigned long long& value) {
    // The first character must be a digit because strtoull would also take blanks and a sign,
    // turning "-1" into a huge number.
    if (text.empty() || !isxdigit(static_cast<unsigned char>(text[0]))) {
        return false;
    }
    // An overflow shows only in errno, so an old value must not linger. The end check refuses text
    // after the number, such as "12, 12".
    errno = 0;
    char* end = nullptr;
    value = strtoull(text.c_str(), &end, base);
    return errno == 0 && *end == '\0';
}

}  // namespace

minihttp_reply::minihttp_reply(std::unique_ptr<minihttp_connection> connection)
    : connection(std::move(connection)) {
    // The result can be dropped: a head that cannot be read has already gone through fail, so the
    // caller sees it in status and in the first read.
    read_head();
}

minihttp_reply::~minihttp_reply() {
    // The flag is cleared once the gzip stream has ended and been released, so inflateEnd does not
    // run twice.
    if (inflater_ready) {
        inflateEnd(&inflater);
    }
}

long minihttp_reply::fail(const std::string& reason) {
    // Only the first reason is printed and decides the status; callers further up may call fail
    // again without changing either. The -1 lets them return its result directly.
    if (!failed) {
        fprintf(stderr, "HTTP reply refused: %s\n", reason.c_str());
        failed = true;
        status = connection->stalled.empty() ? status_bad_reply : status_timed_out;
    }
    return -1;
}

// Bytes received so far come first; the connection is asked only when none are left.
long minihttp_reply::read_raw(char* dest, size_t room) {
    // These may be body bytes: read_line receives up to 4096 bytes at a time, so the start of the
    // body can arrive together with the head.
    if (!pending.empty()) {
        size_t taken = std::min(room, pending.size());
        memcpy(dest, pending.data(), taken);
        pending.erase(0, taken);
        return long(taken);
    }
    return connection->receive(dest, room);
}

std::string minihttp_reply::receive_failure(const std::string& otherwise) const {
    return connection->stalled.empty() ? otherwise : connection->stalled;
}

// A line ending in a line feed (a carriage return before it is dropped).
bool minihttp_reply::read_line(std::string& line) {
    for (;;) {
        size_t end = pending.find('\n');
        if (end != std::string::npos) {
            line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            return true;
        }
        // Checked only while no line feed is in sight, this keeps a peer that sends an endless
        // line from growing pending without bound.
        if (pending.size() > head_limit) {
            fail("a header line longer than " + std::to_string(head_limit) + " bytes");
            return false;
        }
        char chunk[4096];
        long got = connection->receive(chunk, sizeof chunk);
        if (got <= 0) {
            fail(receive_failure("the connection ended inside the head"));
            return false;
        }
        pending.append(chunk, size_t(got));
    }
}

bool minihttp_reply::read_head() {
    std::string line;
    int code = 0;
    if (!read_line(line)) {
        return false;
    }
    // The version numbers are matched but not stored, so a result of 1 means that the code was
    // read: "HTTP/1.1 200 OK" gives 200.
    if (sscanf(line.c_str(), "HTTP/%*d.%*d %3d", &code) != 1 || code < 100) {
        fail("no HTTP status line");
        return false;
    }
    status = code;
    size_t head = line.size();
    for (;;) {
        if (!read_line(line)) {
            return false;
        }
        if (line.empty()) {
            break;
        }
        head += line.size();
        // The limit in read_line covers a single line; this one covers the sum of many short ones.
        if (head > head_limit) {
            fail("a head longer than " + std::to_string(head_limit) + " bytes");
            return false;
        }
        if (!take_header(line)) {
            return false;
        }
    }
    // A declared length of 0 ends the body at once; otherwise read_framed would take the first
    // empty read for a body cut short.
    body_ended = body_framing == framing::length && body_left == 0;
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer.
    if (gzip && inflateInit2(&inflater, 16 + MAX_WBITS) != Z_OK) {
        fail("cannot inflate");
        return false;
    }
    inflater_ready = gzip;
    return true;
}

bool minihttp_reply::take_header(const std::string& line) {
    size_t colon = line.find(':');
    if (colon == std::string::npos) {
        return true;
    }
    std::string name = line.substr(0, colon);
    std::string value = trimmed(line.substr(colon + 1));
    if (strcasecmp(name.c_str(), "Transfer-Encoding") == 0) {
        if (strcasecmp(value.c_str(), "chunked") != 0) {
            fail("transfer encoding " + value);
            return false;
        }
        body_framing = framing::chunked;
    } else if (strcasecmp(name.c_str(), "Content-Length") == 0 && body_framing != framing::chunked) {
        if (!parse_number(value, 10, body_left)) {
            fail("Content-Length " + value);
            return false;
        }
        body_framing = framing::length;
    } else if (strcasecmp(name.c_str(), "Content-Encoding") == 0) {
        // With another encoding the body is passed on as it was received.
        gzip = strcasecmp(value.c_str(), "gzip") == 0 || strcasecmp(value.c_str(), "x-gzip") == 0;
    }
    return true;
}

long minihttp_reply::read(char* dest, size_t room) {
    if (failed) {
        return -1;
    }
    return gzip ? read_inflated(dest, room) : read_framed(dest, room);
}

long minihttp_reply::read_framed(char* dest, size_t room) {
    if (body_ended || room == 0) {
        return 0;
    }
    if (body_framing == framing::chunked) {
        return read_chunked(dest, room);
    }
    if (body_framing == framing::length) {
        // Nothing beyond the declared length is taken from the connection.
        room = size_t(std::min<unsigned long long>(room, body_left));
    }
    long got = read_raw(dest, room);
    if (got < 0 || (got == 0 && body_framing == framing::length)) {
        return fail(receive_failure("the body ended " + std::to_string(body_left) + " bytes short"));
    }
    // With neither a length nor chunks, the server marks the end of the body by closing the
    // connection.
    if (got == 0) {
        body_ended = true;
    } else if (body_framing == framing::length) {
        body_left -= (unsigned long long)got;
        body_ended = body_left == 0;
    }
    return got;
}

// Each chunk is its size in hexadecimal (extensions after ";" ignored), its data and a line end; a
// chunk of size 0 and the trailer lines up to an empty one end the body.
long minihttp_reply::read_chunked(char* dest, size_t room) {
    // A new size line is due once the current chunk is used up. For "5", "hello", "0" and an empty
    // line, the first call sets body_left to 5 and can return "hello"; the next one meets the 0
    // and returns 0.
    if (body_left == 0 && !next_chunk()) {
        return body_ended ? 0 : -1;
    }
    long got = read_raw(dest, size_t(std::min<unsigned long long>(room, body_left)));
    if (got <= 0) {
        return fail(receive_failure("the body ended inside a chunk"));
    }
    body_left -= (unsigned long long)got;
    std::string line_end;
    // The line end is taken along with the chunk's last byte, so that next_chunk starts right at a
    // size line.
    if (body_left == 0 && (!read_line(line_end) || !line_end.empty())) {
        return fail("a chunk without its line end");
    }
    return got;
}

bool minihttp_reply::next_chunk() {
    std::string line;
    if (!read_line(line)) {
        return false;
    }
    std::string size = trimmed(line.substr(0, line.find(';')));
    // The size is hexadecimal: "1a" means 26 bytes.
    if (!parse_number(size, 16, body_left)) {
        fail("chunk size '" + size + "'");
        return false;
    }
    if (body_left > 0) {
        return true;
    }
    do {
        if (!read_line(line)) {
            return false;
        }
    } while (!line.empty());
    // The false returned here means the end of the body, not a failure; read_chunked tells the two
    // apart by body_ended.
    body_ended = true;
    return false;
}

long minihttp_reply::read_inflated(char* dest, size_t room) {
    // After the end of the gzip stream inflater_ready is false, so further reads report the end of
    // the body.
    if (!inflater_ready || room == 0) {
        return 0;
    }
    inflater.next_out = reinterpret_cast<Bytef*>(dest);
    // zlib counts in uInt, which can be narrower than size_t, hence the cap of 1 GiB for one call.
    inflater.avail_out = uInt(std::min<size_t>(room, 1u << 30));
    // The loop runs until some output exists, because inflate may use up input, such as the gzip
    // header, without producing any, and a return of 0 would mean the end.
    while (inflater.avail_out == uInt(std::min<size_t>(room, 1u << 30))) {
        if (compressed_length == 0) {
            long got = read_framed(compressed, sizeof compressed);
            if (got < 0) {
                return -1;
            }
            // The framing ended properly, but the gzip stream has not reached its own end, so the
            // data is incomplete.
            if (got == 0) {
                return fail("the gzip data ended early");
            }
            compressed_length = size_t(got);
            inflater.next_in = reinterpret_cast<Bytef*>(compressed);
            inflater.avail_in = uInt(compressed_length);
        }
        int result = inflate(&inflater, Z_NO_FLUSH);
        // Input that did not fit into dest as output stays in compressed, and next_in still points
        // at it for the next call.
        compressed_length = inflater.avail_in;
        if (result == Z_STREAM_END) {
            inflateEnd(&inflater);
            inflater_ready = false;
            break;
        }
        // Z_BUF_ERROR only means that no progress was possible with the present buffers, so it
        // does not count as corrupt data.
        if (result != Z_OK && result != Z_BUF_ERROR) {
            return fail("the gzip data is corrupt");
        }
    }
    return long(std::min<size_t>(room, 1u << 30) - inflater.avail_out);
}
