// Small helpers the model's records share: owned texts and links read from files.
#pragma once

#include <cstdlib>
#include <cstring>

#include "persistence/storable.h"

// Frees the old text and keeps a copy of text (null stays null); text may be the field's own.
inline void replaceOwnedText(char*& field, const char* text) {
    char* copy = text ? strdup(text) : nullptr;
    free(field);
    field = copy;
}

// The live object of a stored id (shifted by the read's offset) when it is a T; null otherwise, so
// a file that names an object of another class cannot make a member of it.
template <class T>
T* resolveStoredAs(int id) {
    storable* object = storable::pointer_holding_id(id);
    storable::resolve_pointer(&object);
    return dynamic_cast<T*>(object);
}
