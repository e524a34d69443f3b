#include "persistence/minihttp.h"

#include <libxml/xmlerror.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "persistence/minihttp_connection.h"

namespace {

constexpr int kConnectAttempts = 4;
constexpr int kStatusNoConnection = 408;
constexpr int kReadChunk = 65536;
constexpr size_t kUserAgentLimit = 255;
constexpr int kErrorMessageLimit = 65535;

// Every request carries this content type.
constexpr char kRequestContentType[] = "text/plain";

const char* const kMethodNames[] = {"NONE", "GET", "POST", "PUT"};

std::string g_user_agent = "minihttp";
std::optional<std::string> g_credentials;  // Base64 of user:password
std::atomic<int> g_timeout_ms{30000};
std::atomic<int> g_rate_window_ms{30000};
std::once_flag g_error_handler_installed;

std::string method_name(int method) {
    bool known = method >= 0 && method < int(sizeof kMethodNames / sizeof *kMethodNames);
    return known ? kMethodNames[method] : std::to_string(method);
}

// Each header line ends with a single line feed, as they always have; the request puts the text
// among its own headers.
std::string extra_headers() {
    std::string headers;
    if (g_credentials) {
        headers = "authorization: Basic " + *g_credentials + "\n";
    }
    return headers + "user-agent: " + g_user_agent + "\n";
}

// The parts of "http://host[:port][/path]" that a request needs.
struct target_url {
    std::string host;
    int port = 80;
    std::string path = "/";
};

bool parse_url(const std::string& url, target_url& target) {
    const char scheme[] = "http://";
    if (strncasecmp(url.c_str(), scheme, sizeof scheme - 1) != 0) {
        return false;
    }
    std::string rest = url.substr(sizeof scheme - 1);
    size_t slash = rest.find_first_of("/?");
    std::string authority = rest.substr(0, slash);
    if (slash != std::string::npos) {
        target.path = rest[slash] == '/' ? rest.substr(slash) : "/" + rest.substr(slash);
    }
    size_t colon = authority.rfind(':');
    bool bracketed = !authority.empty() && authority[0] == '[';
    if (colon != std::string::npos && (!bracketed || authority.find(']') < colon)) {
        char* end = nullptr;
        long port = strtol(authority.c_str() + colon + 1, &end, 10);
        if (*end != '\0' || port <= 0 || port > 65535) {
            return false;
        }
        target.port = int(port);
        authority.erase(colon);
    }
    if (bracketed && authority.size() >= 2 && authority.back() == ']') {
        authority = authority.substr(1, authority.size() - 2);
    }
    target.host = authority;
    return !target.host.empty();
}

// The request as it goes on the wire (HTTP/1.0, so the server ends the connection after its reply).
std::string request_text(const target_url& target, int method, const char* input, size_t input_length) {
    std::string text = std::string(kMethodNames[method]) + " " + target.path + " HTTP/1.0\r\n";
    text += "Host: " + target.host + (target.port != 80 ? ":" + std::to_string(target.port) : "") + "\r\n";
    text += "Accept-Encoding: gzip\r\n";
    text += extra_headers();
    text += std::string("Content-Type: ") + kRequestContentType + "\r\n";
    if (input) {
        text += "Content-Length: " + std::to_string(input_length) + "\r\n";
    }
    text += "\r\n";
    if (input) {
        text.append(input, input_length);
    }
    return text;
}

// A failed attempt is reported through libxml2's error handler, as the program has always shown them.
void report_attempt(const std::string& reason) {
    xmlGenericError(xmlGenericErrorContext, "%s\n", reason.c_str());
}

// Up to four attempts, one after another: another one only when no connection came about.
std::unique_ptr<minihttp_reply> send_with_retries(const std::string& url, int method, const char* input,
                                                  size_t input_length) {
    target_url target;
    if (!parse_url(url, target)) {
        for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
            report_attempt("Not a valid HTTP URL: " + url);
        }
        return nullptr;
    }
    const std::string text = request_text(target, method, input, input_length);
    for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
        std::string error;
        std::unique_ptr<minihttp_connection> connection =
            minihttp_connection::open(target.host, target.port, g_timeout_ms, g_rate_window_ms, error);
        if (!connection) {
            report_attempt(error);
            continue;
        }
        if (!connection->send_all(text.data(), text.size())) {
            const std::string& stalled = connection->stalled;
            report_attempt("cannot send the request to " + target.host +
                           (stalled.empty() ? "" : ": " + stalled));
            continue;
        }
        return std::make_unique<minihttp_reply>(std::move(connection));
    }
    return nullptr;
}

// The next part of the body into dest (at most room bytes): its size, 0 at the body's end, -1 when it
// cannot be read whole. total counts the body so far; a body beyond minihttp::reply_limit fails.
long read_limited(minihttp_reply& reply, char* dest, size_t room, size_t& total) {
    long got = reply.read(dest, room);
    if (got > 0) {
        total += size_t(got);
        if (total > minihttp::reply_limit) {
            return reply.fail("a body larger than " + std::to_string(minihttp::reply_limit) + " bytes");
        }
    }
    return got;
}

bool must_escape(unsigned char c) {
    return c <= 32 || c >= 128 || strchr("\"%&'+/<>?\\", c) != nullptr;
}

std::vector<const char*> collect_pairs(const char* first_name, va_list rest) {
    std::vector<const char*> pairs;
    for (const char* name = first_name; name; name = va_arg(rest, const char*)) {
        const char* value = va_arg(rest, const char*);
        if (!value) {
            break;
        }
        pairs.push_back(name);
        pairs.push_back(value);
    }
    pairs.push_back(nullptr);
    return pairs;
}

}  // namespace

minihttp::minihttp(const char* url) {
    std::call_once(g_error_handler_installed, [] {
        // The calling thread's handler, and the default of every thread that starts using
        // libxml2 later, so the handler sees every error of the process.
        xmlSetGenericErrorFunc(nullptr, xml_error_handler);
        xmlThrDefSetGenericErrorFunc(nullptr, xml_error_handler);
    });
    set_url(url);
}

void minihttp::set_url(const char* text) {
    url = text ? text : "";
}

void minihttp::set_query(const char* name, ...) {
    va_list rest;
    va_start(rest, name);
    std::vector<const char*> pairs = collect_pairs(name, rest);
    va_end(rest);
    set_query_pairs(pairs.data());
}

void minihttp::set_query_va(va_list pairs) {
    const char* name = va_arg(pairs, const char*);
    set_query_pairs(collect_pairs(name, pairs).data());
}

void minihttp::set_query_pairs(const char* const* pairs) {
    std::string text;
    for (size_t i = 0; pairs[i] && pairs[i + 1]; i += 2) {
        if (i > 0) {
            text += '&';
        }
        text += url_escape(pairs[i]) + "=" + url_escape(pairs[i + 1]);
    }
    query = text;
}

void minihttp::set_credentials(const char* user, const char* password) {
    g_credentials.reset();
    if (user && password) {
        g_credentials = base64_encode(std::string(user) + ":" + password);
    }
}

void minihttp::set_user_agent(const char* text) {
    g_user_agent = std::string(text ? text : "", 0, kUserAgentLimit);
}

void minihttp::set_timeout(int milliseconds) {
    g_timeout_ms = std::max(milliseconds, 1);
}

void minihttp::set_rate_window(int milliseconds) {
    g_rate_window_ms = std::max(milliseconds, 1);
}

std::unique_ptr<minihttp_reply> minihttp::request(int method) {
    std::optional<std::string> consumed_query;
    consumed_query.swap(query);
    if (url.empty()) {
        fputs("Empty URL\n", stderr);
        status = 0;
        return nullptr;
    }
    if (method != method_get && method != method_post) {
        fprintf(stderr, "Wrong Method: %s\n", method_name(method).c_str());
        status = 0;
        return nullptr;
    }

    std::string target = url;
    const char* input = nullptr;
    size_t input_length = 0;
    if (method == method_get) {
        if (consumed_query) {
            target += "?" + *consumed_query;
        }
    } else if (body) {
        input = static_cast<const char*>(body);
        input_length = body_length != 0 ? size_t(body_length) : strlen(input);
    }

    std::unique_ptr<minihttp_reply> reply = send_with_retries(target, method, input, input_length);
    status = reply ? reply->status : kStatusNoConnection;
    return reply;
}

void minihttp::read_reply(char** buffer, int* length, int method) {
    std::unique_ptr<minihttp_reply> reply = request(method);
    if (!reply) {
        return;
    }
    // Room for one more chunk and the terminating zero byte at all times; the buffer doubles, so a
    // large body is not copied once per chunk.
    size_t capacity = kReadChunk + 1;
    char* data = static_cast<char*>(malloc(capacity));
    size_t used = 0;
    long got = data ? 1 : reply->fail("out of memory");
    while (got > 0 && (got = read_limited(*reply, data + used, kReadChunk, used)) > 0) {
        if (used + kReadChunk + 1 <= capacity) {
            continue;
        }
        capacity = std::max(2 * capacity, used + kReadChunk + 1);
        char* grown = static_cast<char*>(realloc(data, capacity));
        if (!grown) {
            got = reply->fail("out of memory");
            break;
        }
        data = grown;
    }
    status = reply->status;
    if (got < 0) {
        free(data);
        return;
    }
    data[used] = '\0';
    *buffer = data;
    *length = int(used);
}

char* minihttp::post(const void* data, int method, int length) {
    body = data;
    body_length = length;
    char* reply = nullptr;
    int reply_length = 0;
    read_reply(&reply, &reply_length, method);
    return reply;
}

int minihttp::download(const char* path, int method) {
    std::unique_ptr<minihttp_reply> reply = request(method);
    if (!reply) {
        return 0;
    }
    FILE* file = fopen(path, "w");
    if (!file) {
        return 0;
    }
    std::vector<char> chunk(kReadChunk + 1);
    size_t total = 0;
    long got;
    while ((got = read_limited(*reply, chunk.data(), kReadChunk, total)) > 0) {
        chunk[size_t(got)] = '\0';
        if (fputs(chunk.data(), file) < 0) {
            got = reply->fail("cannot write " + std::string(path));
            break;
        }
    }
    status = reply->status;
    if (fclose(file) != 0 || got < 0) {
        unlink(path);
        return 0;
    }
    return 1;
}

std::string minihttp::status_text() const {
    static const struct {
        int status;
        const char* text;
    } kTexts[] = {
        {200, "200 OK"},
        {204, "204 OK - EMPTY RESULT"},
        {400, "400 ERROR - BAD REQUEST"},
        {401, "401 ERROR - INVALID USER/PASSWORD"},
        {404, "404 ERROR - NOT FOUND"},
        {-1, "Cannot connect to server"},
    };
    for (const auto& row : kTexts) {
        if (row.status == status) {
            return row.text;
        }
    }
    char text[48];
    snprintf(text, sizeof text, "%d %s %d", status, status < 300 ? "RESULT" : "ERROR", status);
    return text;
}

std::string minihttp::url_escape(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    for (unsigned char c : text) {
        if (must_escape(c)) {
            escaped += '%';
            escaped += kHex[c >> 4];
            escaped += kHex[c & 15];
        } else {
            escaped += char(c);
        }
    }
    return escaped;
}

// Every three bytes become four characters of six bits each; a last group of one or two bytes is
// padded with zero bits and filled up to four characters with "=".
std::string minihttp::base64_encode(const std::string& text) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string encoded;
    for (size_t i = 0; i < text.size(); i += 3) {
        size_t group_size = std::min<size_t>(3, text.size() - i);
        uint32_t group = 0;
        for (size_t k = 0; k < 3; ++k) {
            group = group << 8 | (k < group_size ? uint8_t(text[i + k]) : 0);
        }
        for (size_t k = 0; k < 4; ++k) {
            encoded += k <= group_size ? kAlphabet[(group >> (18 - 6 * k)) & 63] : '=';
        }
    }
    return encoded;
}

// libxml2 hands over a format ("%s" mostly) with the real text as its argument, so the arguments are
// filled in: printing the bare format would tell the operator nothing about what went wrong.
void minihttp::xml_error_handler(void*, const char* message, ...) {
    fputs("XML ERROR\n", stderr);
    if (message) {
        std::vector<char> text(kErrorMessageLimit + 1);
        va_list arguments;
        va_start(arguments, message);
        vsnprintf(text.data(), text.size(), message, arguments);
        va_end(arguments);
        fprintf(stderr, "MSG: %s\n", text.data());
    }
}
