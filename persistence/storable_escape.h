// The text form of string attribute values. Values go into markup files, so the three markup
// characters are written as entities, and line breaks as "&nbsp;" to keep a value on one line.
//
// Limits are counted in bytes but cut between characters: where texts are UTF-8 in memory (LANG or
// LC_ALL names UTF-8, see storable_libxml_text.h) a character is a whole UTF-8 sequence, elsewhere a
// byte. A text cut inside a character would no longer be UTF-8, and could then not be saved.
#pragma once

#include <cstddef>
#include <string>

// Longest value text (in bytes) that escaping produces: escaping stops after the first character that
// takes the text past 4096 bytes, and the longest escaped character is the six bytes of "&nbsp;".
constexpr size_t storable_escaped_limit = 4096;
constexpr size_t storable_escaped_max = storable_escaped_limit + 6;
// Longest text that unescaping gives back: a last character of four bytes beyond the limit.
constexpr size_t storable_unescaped_max = storable_escaped_limit + 4;

// "&" -> "&amp;", "<" -> "&lt;", ">" -> "&gt;", carriage return and line feed -> "&nbsp;" each.
std::string storable_escape(const char* text);

// "&lt;", "&gt;", "&amp;" and "&nbsp;" back to "<", ">", "&" and a line feed; any other "&" stays.
// The text is cut where escaping it would stop, so whatever a file held, the text read writes back
// whole. The result lives in a buffer of the calling thread that its next call overwrites.
const char* storable_unescape(const char* text);

// The length of the longest start of text that holds at most limit bytes and ends between two
// characters.
size_t storable_text_cut(const char* text, size_t limit);
