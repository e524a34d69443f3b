#include "persistence/minihttp.h"

#include <libxml/globals.h>
#include <libxml/nanohttp.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

constexpr int kConnectAttempts = 4;
constexpr int kStatusNoConnection = 408;
constexpr int kReadChunk = 65536;
// A reply ends at a read error or at the twelfth read, over the whole reply, that delivers nothing.
constexpr int kMaxEmptyReads = 12;
constexpr size_t kUserAgentLimit = 255;
constexpr int kErrorMessageLimit = 65535;

// Every request carries this content type. The nano-HTTP layer hands back the reply's content type
// through the same slot; that copy is freed after each request, so no request inherits the
// content type of an earlier reply.
constexpr char kRequestContentType[] = "text/plain";

const char* const kMethodNames[] = {"NONE", "GET", "POST", "PUT"};

std::string g_user_agent = "minihttp";
std::optional<std::string> g_credentials;  // Base64 of user:password
std::once_flag g_nano_http_ready;

std::string method_name(int method) {
    bool known = method >= 0 && method < int(sizeof kMethodNames / sizeof *kMethodNames);
    return known ? kMethodNames[method] : std::to_string(method);
}

// Each header line ends with a single line feed; the nano-HTTP layer puts the text among its own
// request headers.
std::string extra_headers() {
    std::string headers;
    if (g_credentials) {
        headers = "authorization: Basic " + *g_credentials + "\n";
    }
    return headers + "user-agent: " + g_user_agent + "\n";
}

// Up to four attempts, one after another: another one only when no connection came about.
void* send_with_retries(const std::string& url, int method, const char* input, int input_length,
                        const std::string& headers) {
    char request_type[sizeof kRequestContentType];
    memcpy(request_type, kRequestContentType, sizeof request_type);
    char* content_type = request_type;
    void* context = nullptr;
    for (int attempt = 0; attempt < kConnectAttempts && !context; ++attempt) {
        context = xmlNanoHTTPMethod(url.c_str(), kMethodNames[method], input, &content_type, headers.c_str(),
                                    input_length);
    }
    if (content_type != request_type) {
        xmlFree(content_type);
    }
    return context;
}

// One read of the reply body into dest (at most kReadChunk bytes): the byte count, or 0 once the
// body has ended.
int read_next(void* context, char* dest, int& empty_reads) {
    for (;;) {
        int got = xmlNanoHTTPRead(context, dest, kReadChunk);
        if (got > 0) {
            return got;
        }
        if (got < 0 || ++empty_reads >= kMaxEmptyReads) {
            return 0;
        }
    }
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
    std::call_once(g_nano_http_ready, [] {
        xmlNanoHTTPInit();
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

void* minihttp::request(int method) {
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
    int input_length = 0;
    if (method == method_get) {
        if (consumed_query) {
            target += "?" + *consumed_query;
        }
    } else if (body) {
        input = static_cast<const char*>(body);
        input_length = body_length != 0 ? body_length : int(strlen(input));
    }

    void* context = send_with_retries(target, method, input, input_length, extra_headers());
    status = context ? xmlNanoHTTPReturnCode(context) : kStatusNoConnection;
    return context;
}

void minihttp::read_reply(char** buffer, int* length, int method) {
    void* context = request(method);
    if (!context) {
        return;
    }
    // Room for one more chunk and the terminating zero byte at all times.
    char* data = static_cast<char*>(malloc(kReadChunk + 1));
    int used = 0;
    int empty_reads = 0;
    while (data) {
        int got = read_next(context, data + used, empty_reads);
        if (got == 0) {
            break;
        }
        used += got;
        char* grown = static_cast<char*>(realloc(data, size_t(used) + kReadChunk + 1));
        if (!grown) {
            break;  // out of memory: the body ends here, as when the connection breaks off
        }
        data = grown;
    }
    xmlNanoHTTPClose(context);
    if (data) {
        data[used] = '\0';
        *buffer = data;
        *length = used;
    }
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
    void* context = request(method);
    if (!context) {
        return 0;
    }
    FILE* file = fopen(path, "w");
    if (file) {
        std::vector<char> chunk(kReadChunk + 1);
        int empty_reads = 0;
        while (int got = read_next(context, chunk.data(), empty_reads)) {
            chunk[size_t(got)] = '\0';
            fputs(chunk.data(), file);
        }
        fclose(file);
    }
    xmlNanoHTTPClose(context);
    return file ? 1 : 0;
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
