#include "commands/file_prompt.h"

#include "app/work_area_view.h"
#include "dialogs/dialog_registry.h"
#include "platform/paths.h"

#include <gtk/gtk.h>

#include <cstring>
#include <string>

char g_last_folder[1024] = "";

namespace {

// The last chosen name as the chooser gave it, and its form in the locale's character set; the caller
// gets one of them and keeps it until the next choice.
std::string g_chosen_utf8_name;
std::string g_chosen_locale_name;

GtkWidget* newFileChooser(const char* title, const char* pattern, bool open) {
    GtkWidget* chooser = gtk_file_chooser_dialog_new(
        title, g_main_window ? GTK_WINDOW(g_main_window) : nullptr,
        open ? GTK_FILE_CHOOSER_ACTION_OPEN : GTK_FILE_CHOOSER_ACTION_SAVE, GTK_STOCK_CANCEL,
        GTK_RESPONSE_CANCEL, open ? GTK_STOCK_OPEN : GTK_STOCK_SAVE, GTK_RESPONSE_ACCEPT, nullptr);
    gtk_widget_set_name(chooser, "file_selection_dialog");
    gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(chooser), TRUE);
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, pattern);
    gtk_file_filter_add_pattern(filter, pattern);
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), filter);
    gtk_file_chooser_set_filter(GTK_FILE_CHOOSER(chooser), filter);
    return chooser;
}

// The first chooser of a run starts at the top of the first drive.
std::string startFolder() {
    return std::strlen(g_last_folder) < 2 ? platform::mapPath("C:\\") : std::string(g_last_folder);
}

void setChooserFolder(GtkWidget* chooser, const std::string& folderUtf8) {
    gchar* folder = g_filename_from_utf8(folderUtf8.c_str(), -1, nullptr, nullptr, nullptr);
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), folder ? folder : folderUtf8.c_str());
    g_free(folder);
}

// The chooser's folder into g_last_folder, cut to its size.
void keepChooserFolder(GtkWidget* chooser) {
    gchar* folder = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(chooser));
    if (!folder) {
        return;
    }
    gchar* folderUtf8 = g_filename_to_utf8(folder, -1, nullptr, nullptr, nullptr);
    g_strlcpy(g_last_folder, folderUtf8 ? folderUtf8 : folder, sizeof g_last_folder);
    g_free(folderUtf8);
    g_free(folder);
}

void closeFileChooser(GtkWidget* chooser) {
    gtk_widget_destroy(chooser);
    g_file_selection_dialog = nullptr;
}

// The chosen name in the locale's character set, or as the chooser gave it when it has no form there.
const char* keepChosenName(const gchar* chosen) {
    g_chosen_utf8_name = chosen;
    gchar* utf8 = g_filename_to_utf8(chosen, -1, nullptr, nullptr, nullptr);
    if (!utf8) {
        return g_chosen_utf8_name.c_str();
    }
    gchar* local = g_locale_from_utf8(utf8, -1, nullptr, nullptr, nullptr);
    g_free(utf8);
    if (!local) {
        return g_chosen_utf8_name.c_str();
    }
    g_chosen_locale_name = local;
    g_free(local);
    return g_chosen_locale_name.c_str();
}

}  // namespace

const char* askFileName(const char* title, const char* pattern, bool open, const char* initialName) {
    GtkWidget* chooser = newFileChooser(title, pattern, open);
    g_file_selection_dialog = chooser;
    // Only a save chooser has a name field; GTK refuses a preset name in an open one.
    if (initialName && !open) {
        gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), initialName);
    }
    gtk_window_resize(GTK_WINDOW(chooser), 800, 600);
    setChooserFolder(chooser, startFolder());
    gtk_window_set_keep_above(GTK_WINDOW(chooser), TRUE);
    gchar* chosen = nullptr;
    if (gtk_dialog_run(GTK_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
        chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser));
    }
    // A chooser may accept a place that is no local file: that is no answer either.
    if (!chosen) {
        closeFileChooser(chooser);
        return nullptr;
    }
    keepChooserFolder(chooser);
    closeFileChooser(chooser);
    const char* answer = keepChosenName(chosen);
    g_free(chosen);
    return answer;
}
