// The outline fonts the system offers: a search of the font folders, a list sorted by label with
// each label once, the labels as a GLib list for choosers, and look-ups by label and prefix.
//
// Font folders: the elements of FONTPATH, separated by ':' (empty ones skipped). With WINDIR set each
// element lies under it and the default is "Fonts"; without it the elements are taken as they are
// and the default is the system's DejaVu folder.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <glib.h>

#include <string>

#include "persistence/col_list.h"

struct TextFontEntry {
    std::string label;  // "family / style"
    std::string path;
    int face_index = 0;
};

// The font list, sorted by label, each label once; its entries are owned.
extern col_list<TextFontEntry> g_text_fonts;

// The process's FreeType library, initialised at the first call and never shut down; null, with a
// message, when it cannot be initialised.
FT_Library freetypeLibrary();

// Appends every scalable face with a Latin-2 or Unicode map in the font folders to g_text_fonts,
// sorts it, keeps the first entry of each label and says how many there are.
void scanTextFonts();
// The labels of the font list, built (with a search) at the first call; the one-name list "No fonts
// available !" (translated) when there are none. The texts belong to the entries.
GList* getTextFontNames();
// The first label that starts with prefix; the first label for a null, empty or unmatched prefix.
const char* findTextFontName(const char* prefix);
// Byte-wise by label: -1, 0 or 1.
int compareTextFontEntries(const TextFontEntry* a, const TextFontEntry* b);
// The entry of exactly this label, searched once round the list from its cursor, which moves on past
// every entry that does not match; null when none.
const TextFontEntry* findTextFontEntry(const char* label);
// Deletes the entries and the names list; the next getTextFontNames searches again.
void freeTextFontList();
