// The text form of string attribute values. Values go into markup files, so the three markup
// characters are written as entities, and line breaks as "&nbsp;" to keep a value on one line.
#pragma once

#include <string>

// Longest value text (in bytes) that escaping produces: escaping stops after the first character that
// takes the text past 4096 bytes, and the longest escaped character is the six bytes of "&nbsp;".
constexpr size_t storable_escaped_limit = 4096;
constexpr size_t storable_escaped_max = storable_escaped_limit + 6;
// Longest text that unescaping gives back.
constexpr size_t storable_unescaped_max = 4097;

// "&" -> "&amp;", "<" -> "&lt;", ">" -> "&gt;", carriage return and line feed -> "&nbsp;" each.
std::string storable_escape(const char* text);

// "&lt;", "&gt;", "&amp;" and "&nbsp;" back to "<", ">", "&" and a line feed; any other "&" stays.
// The result lives in a buffer of the calling thread that its next call overwrites.
const char* storable_unescape(const char* text);
