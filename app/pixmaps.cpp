/*
 * Finds icon files by trying a list of folders in turn and loads them as images. create_pixmap
 * gets its path from find_pixmap_file and frees it after loading, so a folder must be added before
 * the first icon that needs it.
 */
#include "app/pixmaps.h"

#include <libintl.h>

GList* g_pixmap_directories = nullptr;

void add_pixmap_directory(const gchar* directory) {
    g_pixmap_directories = g_list_prepend(g_pixmap_directories, g_strdup(directory));
}

gchar* find_pixmap_file(const gchar* filename) {
    if (!filename) {
        return nullptr;
    }
    for (GList* folder = g_pixmap_directories; folder; folder = folder->next) {
        gchar* path = g_strdup_printf("%s/%s", static_cast<const gchar*>(folder->data), filename);
        if (g_file_test(path, G_FILE_TEST_EXISTS)) {
            // The string now belongs to the caller; paths that miss are freed below.
            return path;
        }
        g_free(path);
    }
    return nullptr;
}

GtkWidget* create_pixmap(GtkWidget*, const gchar* filename) {
    if (!filename || !*filename) {
        return gtk_image_new();
    }
    gchar* path = find_pixmap_file(filename);
    if (!path) {
        g_warning(dgettext("qorcontrol", "Couldn't find pixmap file: %s"), filename);
        return gtk_image_new();
    }
    GtkWidget* image = gtk_image_new_from_file(path);
    g_free(path);
    return image;
}
