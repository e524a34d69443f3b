#include "persistence/storable_libxml_text.h"

#include <libxml/encoding.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The references a value text may hold. "&nbsp;" is how string escaping writes a line break.
struct reference {
    const char* text;
    const char* characters;  // null: a line break
};
constexpr reference references[] = {{"&lt;", "<"},    {"&gt;", ">"},   {"&amp;", "&"},
                                    {"&quot;", "\""}, {"&apos;", "'"}, {"&nbsp;", nullptr}};

const reference* reference_at(const char* text) {
    for (const reference& r : references) {
        if (strncmp(text, r.text, strlen(r.text)) == 0) {
            return &r;
        }
    }
    return nullptr;
}

bool names_utf8(const char* variable) {
    return strstr(variable, "UTF-8") != nullptr;
}

// Runs one of libxml2's converters over the whole text; the text itself when it stops short.
template <class Converter>
std::string convert(const std::string& text, size_t room, Converter converter) {
    if (text.empty()) {
        return text;
    }
    std::vector<unsigned char> out(room);
    int out_length = int(room);
    int in_length = int(text.size());
    int written =
        converter(out.data(), &out_length, reinterpret_cast<const unsigned char*>(text.data()), &in_length);
    if (written < 0 || in_length != int(text.size())) {
        return text;
    }
    return std::string(reinterpret_cast<const char*>(out.data()), size_t(out_length));
}

void add_line_break(xmlNodePtr element) {
    xmlAddChild(element, xmlNewCharRef(element->doc, BAD_CAST "&#10;"));
}

}  // namespace

bool storable_latin1_from_environment() {
    const char* lang = getenv("LANG");
    if (lang) {
        return !names_utf8(lang);
    }
    const char* lc_all = getenv("LC_ALL");
    return !(lc_all && names_utf8(lc_all));
}

// A Latin-1 byte takes at most two bytes in UTF-8, and a UTF-8 character at least one Latin-1 byte.
std::string storable_latin1_to_utf8(const std::string& text) {
    return convert(text, 2 * text.size(), isolat1ToUTF8);
}

std::string storable_utf8_to_latin1(const std::string& text) {
    return convert(text, text.size(), UTF8Toisolat1);
}

bool storable_xml_text_is_storable(const std::string& text) {
    for (unsigned char c : text) {
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            return false;
        }
    }
    return xmlCheckUTF8(BAD_CAST text.c_str()) != 0;
}

void storable_xml_add_value_text(xmlNodePtr element, const std::string& text) {
    const char* p = text.c_str();
    const char* run = p;  // start of the characters not yet appended
    auto flush = [&](const char* end) {
        if (end > run) {
            xmlNodeAddContentLen(element, BAD_CAST run, int(end - run));
        }
    };
    while (*p) {
        const reference* r = *p == '&' ? reference_at(p) : nullptr;
        if (!r && *p != '\n') {
            ++p;
            continue;
        }
        flush(p);
        if (r && r->characters) {
            xmlNodeAddContent(element, BAD_CAST r->characters);
        } else {
            add_line_break(element);
        }
        p += r ? strlen(r->text) : 1;
        run = p;
    }
    flush(p);
}
