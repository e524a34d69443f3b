// minihttp: the small HTTP client of the production-server link.
//
// It speaks HTTP/1.0 over its own connection (minihttp_connection.h, minihttp_reply.h), like the
// libxml2 nano-HTTP layer it once sat on, but bounded: every wait ends after a silence of the
// time-out, an exchange slower than 1 KiB/s over the rate window ends too (minihttp_rate_floor.h),
// a reply body may hold at most reply_limit bytes (inflated), and a reply that cannot be read whole
// (cut short, too slow, broken chunks or gzip data) is a failure with status 408 or 502, never a
// shorter success. On top it adds a query string from name and value pairs with its own escaping,
// Basic authorization, a user-agent header, up to four connection attempts, the whole reply body in
// one buffer, and texts for the status codes the production server answers with. Redirections are
// not followed and no proxy is used.
//
// The link is plain HTTP: the Basic credentials travel unencrypted, as the production server expects.
//
// The credentials and the user-agent text are process-wide and shared by every client; nothing here
// locks, so callers on different threads hold one lock around a whole exchange.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "persistence/minihttp_reply.h"

class minihttp {
  public:
    // Largest reply body taken, after inflating: a job is far smaller.
    static constexpr size_t reply_limit = size_t(64) << 20;

    // Method codes; only GET and POST are sent.
    static constexpr int method_none = 0;
    static constexpr int method_get = 1;
    static constexpr int method_post = 2;
    static constexpr int method_put = 3;

    // The first client made in the process installs xml_error_handler as libxml2's error handler for
    // the rest of the process; failed connection attempts are reported through it too.
    explicit minihttp(const char* url);

    // Copies the URL; a null URL leaves it empty, and requests are then refused.
    void set_url(const char* url);

    // The query of the next GET: name=value pairs joined by "&", names and values escaped by
    // url_escape. The pairs end at the first null name or value; a null first name or value gives
    // the empty query, which still adds "?" to the URL. The list ends with a null pointer.
    void set_query(const char* name, ...) __attribute__((sentinel));
    void set_query_va(va_list pairs);
    // pairs: name, value, name, value, ..., null.
    void set_query_pairs(const char* const* pairs);

    // Process-wide: later requests of every client carry "authorization: Basic" with the Base64 of
    // user:password; with a null user or password they carry none.
    static void set_credentials(const char* user, const char* password);
    // Process-wide user-agent text (at most 255 characters kept), initially "minihttp".
    static void set_user_agent(const char* text);
    // Process-wide: the longest silence of a server within one exchange (connecting, sending, each
    // wait for more of the reply), initially 30 s.
    static void set_timeout(int milliseconds);
    // Process-wide: the window over which an exchange must average 1 KiB/s or fail, initially 30 s.
    static void set_rate_window(int milliseconds);

    // Sends the request with up to four connection attempts. The reply, its head read, or null.
    // Afterwards status holds the outcome and the query is consumed.
    std::unique_ptr<minihttp_reply> request(int method);

    // Makes the request and reads the whole reply body into *buffer (allocated with malloc, freed
    // by the caller with free, terminated by a zero byte that *length does not count). When no
    // reply came, or it could not be read whole, *buffer and *length are left as they were.
    void read_reply(char** buffer, int* length, int method);

    // Sends body (length bytes; 0 measures it as a text) and returns the reply body as read_reply
    // does, or null. The caller frees it with free.
    char* post(const void* body, int method, int length);

    // Makes the request and writes the reply body to the text file path, each chunk as a C string
    // (so a chunk stops at a zero byte). 1 when the file was written, else 0 (a body that could not
    // be read whole leaves no file).
    int download(const char* path, int method);

    // The text the operator sees for status, e.g. "404 ERROR - NOT FOUND" or "408 ERROR 408".
    std::string status_text() const;

    // Bytes 0 to 32 and 128 to 255 and the characters " % & ' + / < > ? \ become "%XX" (upper-case
    // hexadecimal digits); every other byte stays.
    static std::string url_escape(const std::string& text);
    // Standard Base64 (RFC 4648, "=" padding) of the text's bytes.
    static std::string base64_encode(const std::string& text);

    // libxml2's error handler: "XML ERROR" and the message as handed over on the standard error
    // stream; libxml2's format arguments are not filled in.
    static void xml_error_handler(void* context, const char* message, ...);

    std::string url;
    std::optional<std::string> query;  // none: the next GET goes to the bare URL
    const void* body = nullptr;        // not owned
    int status = 0;  // reply code; 408 no connection or a time-out; 502 a reply not read whole; 0 refused
    int body_length = 0;  // 0: body is a text whose length is measured
};
