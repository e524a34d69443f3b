#include "persistence/storable_escape.h"

#include <algorithm>
#include <cstring>

namespace {

struct entity {
    const char* text;
    char character;
};

// "&amp;" is tested like the others: a text holding "&amp;lt;" unescapes to "&lt;", not to "<".
constexpr entity entities[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&nbsp;", '\n'}};

const char* escaped_form(char c) {
    switch (c) {
        case '&':
            return "&amp;";
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        case '\r':
        case '\n':
            return "&nbsp;";
        default:
            return nullptr;
    }
}

// The entity that text starts with, or null.
const entity* entity_at(const char* text) {
    for (const entity& e : entities) {
        if (strncmp(text, e.text, strlen(e.text)) == 0) {
            return &e;
        }
    }
    return nullptr;
}

}  // namespace

std::string storable_escape(const char* text) {
    std::string out;
    out.reserve(std::min(strlen(text), storable_escaped_max));
    for (; *text && out.size() <= storable_escaped_limit; ++text) {
        const char* form = escaped_form(*text);
        if (form) {
            out += form;
        } else {
            out += *text;
        }
    }
    return out;
}

const char* storable_unescape(const char* text) {
    thread_local char buffer[storable_unescaped_max + 1];
    size_t length = 0;
    while (*text && length < storable_unescaped_max) {
        const entity* e = *text == '&' ? entity_at(text) : nullptr;
        if (e) {
            buffer[length++] = e->character;
            text += strlen(e->text);
        } else {
            buffer[length++] = *text++;
        }
    }
    buffer[length] = '\0';
    return buffer;
}
