// Texts between storable attribute values and the XML tree: the Latin-1 rule, and value texts as
// element content.
#pragma once

#include <libxml/tree.h>

#include <string>

// Whether string values are Latin-1 in memory: not when LANG contains "UTF-8"; when LANG is not set,
// LC_ALL decides the same way; when neither is set, they are.
bool storable_latin1_from_environment();

// Latin-1 to UTF-8 and back. A text that cannot be converted (on the way back: one holding a
// character beyond Latin-1, or no valid UTF-8) comes back unchanged.
std::string storable_latin1_to_utf8(const std::string& text);
std::string storable_utf8_to_latin1(const std::string& text);

// Whether XML can hold the text as character data: valid UTF-8 without control characters other than
// tab, line feed and carriage return.
bool storable_xml_text_is_storable(const std::string& text);

// Appends a value text to element as the characters it stands for: "&lt;", "&gt;", "&amp;", "&quot;"
// and "&apos;" as their characters, "&nbsp;" and line feeds as the character reference "&#10;" (a
// line feed when read, and the document stays on one line), any other "&" as it stands. Only
// character data is appended, so the document stays well-formed whatever the text holds.
void storable_xml_add_value_text(xmlNodePtr element, const std::string& text);
