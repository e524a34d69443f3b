// Icons from the pixmap folders: the folder added last is searched first, a missing icon gives an empty
// image and a warning.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/pixmaps.h"
#include "tests/support/gui/gui_session.h"
#include "tests/support/gui/warning_catcher.h"
#include "tests/support/temp_dir.h"

namespace {

// The folder list is a global that outlives a test. It is emptied before and after each one, so a
// search sees only the folders that the test added.
class PixmapSearchGui : public testsupport::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        forgetFolders();
    }
    void TearDown() override { forgetFolders(); }

    static void forgetFolders() {
        // Frees the path strings along with the list nodes. The head must then become null, GLib's
        // empty list, or the next folder added would be linked to freed nodes.
        g_list_free_full(g_pixmap_directories, g_free);
        g_pixmap_directories = nullptr;
    }

    // A folder of the temporary one holding a square icon of that size as x.xpm.
    std::string folderWithIcon(const std::string& folder, int size) {
        const std::string path = temp_.file(folder);
        std::filesystem::create_directory(path);
        // The header gives width, height, number of colours and characters per pixel. Size 2 gives
        // "2 2 1 1", one colour named a, and two rows of "aa".
        std::string xpm = "/* XPM */\nstatic const char* x[] = {\n\"" + std::to_string(size) + " " +
                          std::to_string(size) + " 1 1\",\n\"a c #FF8000\",\n";
        for (int row = 0; row < size; ++row) {
            xpm += "\"" + std::string(size, 'a') + "\",\n";
        }
        EXPECT_TRUE(testsupport::writeFile(path + "/x.xpm", xpm + "};\n"));
        return path;
    }

    testsupport::TempDir temp_;
};

// The width tells which folder's icon was loaded; an image without a pixbuf gives 0.
int iconWidth(GtkWidget* image) {
    EXPECT_EQ(gtk_image_get_storage_type(GTK_IMAGE(image)), GTK_IMAGE_PIXBUF);
    GdkPixbuf* pixbuf = gtk_image_get_pixbuf(GTK_IMAGE(image));
    return pixbuf ? gdk_pixbuf_get_width(pixbuf) : 0;
}

void expectEmpty(GtkWidget* image) {
    ASSERT_TRUE(GTK_IS_IMAGE(image));
    EXPECT_EQ(gtk_image_get_storage_type(GTK_IMAGE(image)), GTK_IMAGE_EMPTY);
    // The image has no parent to take its floating reference, so sinking it releases the widget.
    gtk_object_sink(GTK_OBJECT(image));
}

TEST_F(PixmapSearchGui, TheFolderAddedLastWins) {
    const std::string older = folderWithIcon("older", 2);
    const std::string newer = folderWithIcon("newer", 3);
    // Added last and so searched first, this folder has no icon: the search must go on to the next
    // one. The sizes 2 and 3 then tell older from newer.
    std::filesystem::create_directory(temp_.file("empty"));
    add_pixmap_directory(older.c_str());
    add_pixmap_directory(newer.c_str());
    add_pixmap_directory(temp_.file("empty").c_str());

    gchar* path = find_pixmap_file("x.xpm");
    EXPECT_STREQ(path, (newer + "/x.xpm").c_str());
    g_free(path);
    GtkWidget* image = create_pixmap(nullptr, "x.xpm");
    EXPECT_EQ(iconWidth(image), 3);
    gtk_object_sink(GTK_OBJECT(image));
}

TEST_F(PixmapSearchGui, AMissingIconGivesAnEmptyImageAndAWarning) {
    add_pixmap_directory(temp_.path().c_str());
    testsupport::WarningCatcher warnings;
    EXPECT_EQ(find_pixmap_file("x.xpm"), nullptr);
    expectEmpty(create_pixmap(nullptr, "x.xpm"));
    // The bare lookup and the image together leave a single warning.
    EXPECT_EQ(warnings.messages(), std::vector<std::string>{"Couldn't find pixmap file: x.xpm"});

    expectEmpty(create_pixmap(nullptr, ""));  // no icon asked for: no warning
    expectEmpty(create_pixmap(nullptr, nullptr));
    EXPECT_EQ(warnings.messages().size(), 1u);
}

}  // namespace
