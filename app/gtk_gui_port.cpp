#include "app/gtk_gui_port.h"

#include "app/message_window.h"
#include "remote/gui_port.h"

#include <gtk/gtk.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// One piece of work on its way to the GTK thread; a waiting caller waits on done.
struct GuiPortTask {
    std::function<void()> work;
    bool waited = false;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
};

gboolean guiPortRunTask(gpointer data) {
    auto* task = static_cast<GuiPortTask*>(data);
    task->work();
    if (!task->waited) {
        delete task;
        return G_SOURCE_REMOVE;
    }
    std::lock_guard<std::mutex> lock(task->mutex);
    task->done = true;
    task->finished.notify_all();
    return G_SOURCE_REMOVE;
}

class GtkGuiPort : public GuiPort {
  public:
    GtkGuiPort() : gtk_thread_(std::this_thread::get_id()) {}

    void runAndWait(std::function<void()> work) override {
        if (std::this_thread::get_id() == gtk_thread_) {
            work();  // waiting for our own main loop would never end
            return;
        }
        GuiPortTask task;
        task.work = std::move(work);
        task.waited = true;
        g_idle_add(guiPortRunTask, &task);
        std::unique_lock<std::mutex> lock(task.mutex);
        task.finished.wait(lock, [&] { return task.done; });
    }

    void post(std::function<void()> work) override {
        auto* task = new GuiPortTask;
        task->work = std::move(work);
        g_idle_add(guiPortRunTask, task);
    }

    void showMessage(const std::string& text) override {
        post([text] { ::showMessage(text.c_str(), true, false, false); });
    }

  private:
    std::thread::id gtk_thread_;
};

}  // namespace

void installGtkGuiPort() {
    static GtkGuiPort port;
    g_gui_port = &port;
}
