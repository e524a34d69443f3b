/*
 * Finds the outline fonts in the font folders and answers look-ups on them. A scan tries each
 * regular file as a font, appends an entry for each usable face, then sorts the list and removes
 * repeated labels. The names list is built from the entries on first request and borrows their
 * label texts, so the two are freed together. Look-up by prefix triggers the scan when needed;
 * look-up by exact label uses only what is already in the list.
 */
#include "converter/fonts/text_font_list.h"

#include <dirent.h>
#include <libintl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

col_list<TextFontEntry> g_text_fonts;

namespace {

GList* g_text_font_names = nullptr;

const char* const kDefaultWindowsFontPath = "Fonts";
const char* const kDefaultFontPath = "/usr/share/fonts/truetype/dejavu";

std::string environment(const char* name) {
    const char* value = getenv(name);
    return value ? value : "";
}

std::vector<std::string> fontFolders() {
    const std::string windows = environment("WINDIR");
    std::string searchPath = environment("FONTPATH");
    // An empty FONTPATH counts as unset. "/a::/b" gives the folders "/a" and "/b"; with WINDIR
    // "C:/Win", the default becomes "C:/Win/Fonts".
    if (searchPath.empty()) {
        searchPath = getenv("WINDIR") ? kDefaultWindowsFontPath : kDefaultFontPath;
    }
    std::vector<std::string> folders;
    size_t start = 0;
    while (start <= searchPath.size()) {
        const size_t end = std::min(searchPath.find(':', start), searchPath.size());
        const std::string element = searchPath.substr(start, end - start);
        if (!element.empty()) {
            folders.push_back(getenv("WINDIR") ? windows + "/" + element : element);
        }
        start = end + 1;
    }
    return folders;
}

bool hasUsableMap(FT_Face face) {
    return FT_Select_Charmap(face, FT_ENCODING_OLD_LATIN_2) == 0 ||
           FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0;
}

void addFacesOf(FT_Library library, const std::string& path) {
    // The number of faces is known only once a face is open, so 1 serves until index 0 has been
    // read. A file that is no font fails there and adds nothing.
    FT_Long faces = 1;
    for (FT_Long index = 0; index < faces; ++index) {
        FT_Face face = nullptr;
        if (FT_New_Face(library, path.c_str(), index, &face) != 0) {
            return;
        }
        faces = face->num_faces;
        if (FT_IS_SCALABLE(face) && hasUsableMap(face)) {
            const std::string family = face->family_name ? face->family_name : "";
            const std::string style = face->style_name ? face->style_name : "";
            g_text_fonts.append(new TextFontEntry{family + " / " + style, path, int(index)});
        }
        FT_Done_Face(face);
    }
}

void addFontsIn(FT_Library library, const std::string& folder) {
    DIR* listing = opendir(folder.c_str());
    if (!listing) {
        perror(folder.c_str());
        return;
    }
    while (const dirent* entry = readdir(listing)) {
        const std::string path = folder + "/" + entry->d_name;
        struct stat status {};
        // stat follows links, so a link to a font file counts; subfolders are not searched.
        if (stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
            addFacesOf(library, path);
        }
    }
    closedir(listing);
}

// Of each run of equal labels the first entry stays.
void dropRepeatedLabels() {
    // Relies on the sort, which puts equal labels side by side. The list is a ring, so the walk
    // ends when the next node is the first again. After a removal node stays put, because its new
    // neighbour may have the same label.
    if (g_text_fonts.count == 0) {
        return;
    }
    col_list_node* node = g_text_fonts.first;
    while (node->next != g_text_fonts.first) {
        TextFontEntry* next = g_text_fonts.data_of(node->next);
        if (next->label == g_text_fonts.data_of(node)->label) {
            g_text_fonts.remove_node(node->next);
            delete next;
        } else {
            node = node->next;
        }
    }
}

}  // namespace

FT_Library freetypeLibrary() {
    // A failed initialisation leaves this null, so the next call tries again.
    static FT_Library library = nullptr;
    if (!library && FT_Init_FreeType(&library) != 0) {
        library = nullptr;
        fprintf(stderr, "Error: Cannot initialize freetype library !\n");
    }
    return library;
}

void scanTextFonts() {
    FT_Library library = freetypeLibrary();
    if (!library) {
        return;
    }
    for (const std::string& folder : fontFolders()) {
        addFontsIn(library, folder);
    }
    g_text_fonts.sort(compareTextFontEntries);
    dropRepeatedLabels();
    fprintf(stderr, "Found %d text fonts !\n", g_text_fonts.count);
}

GList* getTextFontNames() {
    if (g_text_font_names) {
        return g_text_font_names;
    }
    scanTextFonts();
    const col_list_node* node = g_text_fonts.first;
    for (int i = 0; i < g_text_fonts.count; ++i, node = node->next) {
        // The list stores pointers to the label texts, not copies, so they are valid only while
        // the entries live.
        g_text_font_names =
            g_list_append(g_text_font_names, const_cast<char*>(g_text_fonts.data_of(node)->label.c_str()));
    }
    // The names list thus has at least one element, which findTextFontName relies on when it reads
    // the first one unchecked.
    if (!g_text_font_names) {
        g_text_font_names = g_list_append(g_text_font_names, dgettext("qornest", "No fonts available !"));
    }
    return g_text_font_names;
}

const char* findTextFontName(const char* prefix) {
    GList* names = getTextFontNames();
    const char* first = static_cast<const char*>(names->data);
    if (!prefix || !*prefix) {
        return first;
    }
    const size_t length = strlen(prefix);
    for (GList* name = names; name; name = name->next) {
        // For the prefix "DejaVu Sans", "DejaVu Sans / Bold" is met before "DejaVu Sans Mono /
        // Bold", since '/' sorts before 'M'.
        if (strncmp(static_cast<const char*>(name->data), prefix, length) == 0) {
            return static_cast<const char*>(name->data);
        }
    }
    return first;
}

int compareTextFontEntries(const TextFontEntry* a, const TextFontEntry* b) {
    const int order = strcmp(a->label.c_str(), b->label.c_str());
    return (order > 0) - (order < 0);
}

const TextFontEntry* findTextFontEntry(const char* label) {
    if (!label) {
        return nullptr;
    }
    // The cursor stays on a match, so asking for the same label again succeeds at once. After a
    // full round without a match it is back where it began.
    for (int i = 0; i < g_text_fonts.count; ++i) {
        const TextFontEntry* entry = g_text_fonts.get_current();
        if (entry->label == label) {
            return entry;
        }
        g_text_fonts.current = g_text_fonts.current->next;
    }
    return nullptr;
}

void freeTextFontList() {
    // g_list_free releases only the list's nodes; the texts go with the entries below, so names
    // handed out earlier must not be used after this.
    g_list_free(g_text_font_names);
    g_text_font_names = nullptr;
    const col_list_node* node = g_text_fonts.first;
    for (int i = 0; i < g_text_fonts.count; ++i, node = node->next) {
        delete g_text_fonts.data_of(node);
    }
    g_text_fonts.clear();
}
