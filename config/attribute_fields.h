// Moving record fields to and from attribute lists, the field's C++ type choosing the attribute type:
// bool, int, double and point3d as themselves, unsigned char as an int 0-255, a character buffer as a
// string, and an optional text as a string written only when set.
//
// Reading is stricter than the list's getters: an attribute stored under another type than the
// field's is refused (the getter still warns about it on stderr) and the field keeps its value, and
// so does a point that cannot be parsed. A double or point holding a value that is no finite number
// ("nan", "inf", or one too large for a double) is refused the same way, with one warning on stderr:
// the motion code that reads the field next would turn it into NaN positions and speeds.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "persistence/point3d.h"
#include "persistence/storable_attr_list.h"

// Copies at most size - 1 bytes of text into buffer, never the start of a character alone (see
// storable_escape.h), and terminates it.
void copyText(char* buffer, size_t size, const char* text);

void putField(storable_attr_list& list, const char* name, bool value, int index = -1, int subindex = -1);
void putField(storable_attr_list& list, const char* name, int value, int index = -1, int subindex = -1);
void putField(storable_attr_list& list, const char* name, unsigned char value, int index = -1,
              int subindex = -1);
void putField(storable_attr_list& list, const char* name, double value, int index = -1, int subindex = -1);
void putField(storable_attr_list& list, const char* name, const point3d& value, int index = -1,
              int subindex = -1);
void putField(storable_attr_list& list, const char* name, const char* value, int index = -1,
              int subindex = -1);
// Nothing is written for a text that is not set.
void putField(storable_attr_list& list, const char* name, const std::optional<std::string>& value,
              int index = -1, int subindex = -1);

// Each sets field from the attribute name/index/subindex and answers true, or answers false and
// leaves field as it was when the list lacks the attribute or refuses it.
bool takeField(storable_attr_list& list, const char* name, bool& field, int index = -1, int subindex = -1);
bool takeField(storable_attr_list& list, const char* name, int& field, int index = -1, int subindex = -1);
// The low 8 bits of the int stored.
bool takeField(storable_attr_list& list, const char* name, unsigned char& field, int index = -1,
               int subindex = -1);
bool takeField(storable_attr_list& list, const char* name, double& field, int index = -1, int subindex = -1);
bool takeField(storable_attr_list& list, const char* name, point3d& field, int index = -1, int subindex = -1);
// An int that later code uses as a count, an index or a divisor: a value outside low..high is refused
// with one warning on stderr naming the key, and the field keeps its value.
bool takeBounded(storable_attr_list& list, const char* name, int& field, int low, int high, int index = -1,
                 int subindex = -1);
// The text cut like copyText.
bool takeText(storable_attr_list& list, const char* name, char* buffer, size_t size, int index = -1,
              int subindex = -1);
bool takeField(storable_attr_list& list, const char* name, std::optional<std::string>& field, int index = -1,
               int subindex = -1);

template <size_t N>
bool takeField(storable_attr_list& list, const char* name, char (&buffer)[N], int index = -1,
               int subindex = -1) {
    return takeText(list, name, buffer, N, index, subindex);
}
