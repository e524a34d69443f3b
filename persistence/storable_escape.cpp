#include "persistence/storable_escape.h"

#include <algorithm>
#include <cstring>

#include "persistence/storable_libxml_text.h"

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

size_t escaped_size(const char* character, size_t length) {
    const char* form = escaped_form(*character);
    return form ? strlen(form) : length;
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

bool continues_character(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

bool texts_are_utf8() {
    return !storable_latin1_from_environment();
}

// Bytes of the character that text starts with: in UTF-8, a lead byte with the continuation bytes
// that follow it (at most three); otherwise one byte.
size_t character_length(const char* text, bool utf8) {
    size_t length = 1;
    while (utf8 && length < 4 && continues_character(text[length])) {
        ++length;
    }
    return length;
}

}  // namespace

std::string storable_escape(const char* text) {
    const bool utf8 = texts_are_utf8();
    std::string out;
    out.reserve(std::min(strlen(text), storable_escaped_max));
    while (*text && out.size() <= storable_escaped_limit) {
        size_t length = character_length(text, utf8);
        const char* form = escaped_form(*text);
        if (form) {
            out += form;
        } else {
            out.append(text, length);
        }
        text += length;
    }
    return out;
}

const char* storable_unescape(const char* text) {
    thread_local char buffer[storable_unescaped_max + 1];
    const bool utf8 = texts_are_utf8();
    size_t length = 0;
    size_t escaped = 0;  // the size of what has been copied, escaped again
    while (*text && escaped <= storable_escaped_limit) {
        const entity* e = *text == '&' ? entity_at(text) : nullptr;
        if (e) {
            buffer[length++] = e->character;
            escaped += escaped_size(&e->character, 1);
            text += strlen(e->text);
            continue;
        }
        size_t character = character_length(text, utf8);
        memcpy(buffer + length, text, character);
        length += character;
        escaped += escaped_size(text, character);
        text += character;
    }
    buffer[length] = '\0';
    return buffer;
}

size_t storable_text_cut(const char* text, size_t limit) {
    size_t length = strnlen(text, limit);
    if (text[length] == '\0' || !texts_are_utf8()) {
        return length;
    }
    size_t cut = length;
    while (cut > 0 && length - cut < 3 && continues_character(text[cut])) {
        --cut;
    }
    return continues_character(text[cut]) ? length : cut;
}
