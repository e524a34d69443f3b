/*
 * Turns raw drawing text into UTF-8 that XML accepts. setVersion and setCodePage each record their
 * setting and reopen the iconv converter, so the last of the two calls leaves it matching both.
 * decode then runs three steps: conversion from the code page if a converter is open and the bytes
 * are not already UTF-8, expansion of the escapes, and a final sweep that replaces whatever XML
 * cannot hold. The helpers share one strict UTF-8 decoder, which serves both as the test for UTF-8
 * and as the scanner of the sweep.
 */
#include "tools/dxf2xml/dxf_text.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>

#include "tools/dxf2xml/dxf_pairs.h"

namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);
const char32_t kReplacement = 0xFFFD;
// Compared as a string, which works because the codes have the same length and end in digits:
// "AC1015" sorts below it, "AC1021" itself does not.
const char kFirstUtf8Version[] = "AC1021";

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The characters of XML 1.0.
bool isXmlChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// One character of strict UTF-8 at text[at]; false (and a length of 1) for a byte that starts no
// valid sequence, overlong forms and surrogates included.
bool decodeUtf8(const std::string& text, size_t at, char32_t& c, size_t& length) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(at);
    // Set before any check, so every failure reports one byte and a caller that skips length bytes
    // always moves on.
    length = 1;
    if (first < 0x80) {
        c = first;
        return true;
    }
    size_t extra;
    char32_t minimum;
    if ((first & 0xE0) == 0xC0) {
        extra = 1, minimum = 0x80, c = first & 0x1F;
    } else if ((first & 0xF0) == 0xE0) {
        extra = 2, minimum = 0x800, c = first & 0x0F;
    } else if ((first & 0xF8) == 0xF0) {
        extra = 3, minimum = 0x10000, c = first & 0x07;
    } else {
        return false;
    }
    // at + extra is the index of the sequence's last byte, so this rejects one cut off by the end
    // of the text before it is read.
    if (at + extra >= text.size()) {
        return false;
    }
    for (size_t i = 1; i <= extra; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            return false;
        }
        c = (c << 6) | (byte(at + i) & 0x3F);
    }
    // The minimum catches overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes must
    // reach.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return false;
    }
    length = extra + 1;
    return true;
}

// Valid UTF-8 of XML characters only; anything else becomes U+FFFD.
std::string xmlSafeUtf8(const std::string& text) {
    std::string out;
    for (size_t at = 0; at < text.size();) {
        char32_t c;
        size_t length;
        if (decodeUtf8(text, at, c, length) && isXmlChar(c)) {
            out.append(text, at, length);
        } else {
            appendUtf8(out, kReplacement);
        }
        // A valid character that XML forbids is skipped whole and leaves one U+FFFD; a broken
        // sequence is skipped byte by byte, so E2 82 without its third byte leaves two.
        at += length;
    }
    return out;
}

// "\U+XXXX" (four hex digits) as the character it names.
std::string expandUnicodeEscapes(const std::string& text) {
    std::string out;
    size_t at = 0;
    for (size_t found; (found = text.find("\\U+", at)) != std::string::npos;) {
        out.append(text, at, found - at);
        // Moves past the "\U+" first. If four hex digits do not follow, the three characters are
        // put back and the scan goes on right behind them, so no text is lost.
        at = found + 3;
        if (text.size() - at < 4 || !std::all_of(text.begin() + at, text.begin() + at + 4,
                                                 [](unsigned char c) { return std::isxdigit(c) != 0; })) {
            out += "\\U+";
            continue;
        }
        const char32_t c = static_cast<char32_t>(std::stoul(text.substr(at, 4), nullptr, 16));
        // "\U+2205" becomes the bytes E2 88 85; "\U+0000" and surrogates become U+FFFD, as they
        // are no XML characters.
        appendUtf8(out, isXmlChar(c) ? c : kReplacement);
        at += 4;
    }
    out.append(text, at, std::string::npos);
    return out;
}

bool isUtf8(const std::string& text) {
    char32_t c;
    size_t length;
    for (size_t at = 0; at < text.size(); at += length) {
        if (!decodeUtf8(text, at, c, length)) {
            return false;
        }
    }
    return true;
}

// The iconv name of a code page: "ANSI_1252" and "DOS850" are the Windows and DOS code pages.
std::string charsetOf(const std::string& codePage) {
    for (const char* prefix : {"ANSI_", "DOS"}) {
        const std::string p = prefix;
        if (codePage.compare(0, p.size(), p) == 0) {
            return "CP" + codePage.substr(p.size());
        }
    }
    // Other names go to iconv as they stand, and openConverter copes with those it does not know.
    return codePage;
}

}  // namespace

DxfTextDecoder::~DxfTextDecoder() {
    if (converter_ != kNoConverter) {
        iconv_close(converter_);
    }
}

void DxfTextDecoder::setVersion(const std::string& version) {
    legacy_ = dxfTrimmed(version) < kFirstUtf8Version;
    openConverter();
}

void DxfTextDecoder::setCodePage(const std::string& codePage) {
    codePage_ = dxfTrimmed(codePage);
    openConverter();
}

void DxfTextDecoder::openConverter() {
    // Both setters come through here, so an earlier converter has to be closed first or it would
    // leak.
    if (converter_ != kNoConverter) {
        iconv_close(converter_);
        converter_ = kNoConverter;
    }
    // legacy_ starts out true, so a code page alone opens a converter; a later setVersion with a
    // newer version closes it again.
    if (legacy_ && !codePage_.empty()) {
        // On failure iconv_open returns the same -1 as kNoConverter, so an unknown code page
        // simply leaves decode without conversion.
        converter_ = iconv_open("UTF-8", charsetOf(codePage_).c_str());
    }
}

std::string DxfTextDecoder::decode(const std::string& raw) {
    const std::string text = converter_ == kNoConverter || isUtf8(raw) ? raw : fromCodePage(raw);
    // Escapes are expanded only after the conversion: in some multibyte code pages a backslash
    // byte can be the second half of a character, while in UTF-8 it is always a backslash. The
    // sweep comes last so that it sees the final text.
    return xmlSafeUtf8(expandUnicodeEscapes(text));
}

// A byte the code page does not define becomes U+FFFD.
std::string DxfTextDecoder::fromCodePage(const std::string& raw) {
    // Puts the converter back in its initial state, as it is reused for each text and the previous
    // one may have ended inside a sequence.
    iconv(converter_, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    char* in = const_cast<char*>(raw.data());
    size_t inLeft = raw.size();
    char buffer[256];
    while (inLeft > 0) {
        char* to = buffer;
        size_t toLeft = sizeof buffer;
        const size_t result = iconv(converter_, &in, &inLeft, &to, &toLeft);
        out.append(buffer, to - buffer);
        // iconv has moved in and to past what it converted, and that part is already appended.
        // E2BIG only means that the buffer is full, so the loop goes on with it emptied; for other
        // errors one input byte is dropped, which also keeps the loop from standing still.
        if (result == static_cast<size_t>(-1) && errno != E2BIG) {
            appendUtf8(out, kReplacement);
            ++in;
            --inLeft;
        }
    }
    return out;
}
