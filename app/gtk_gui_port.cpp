#include "app/gtk_gui_port.h"

#include "app/config_reload.h"
#include "app/gui_inspect.h"
#include "app/message_window.h"
#include "app/pointer_state.h"
#include "app/remote_job.h"
#include "app/thread_hooks.h"
#include "app/thread_launcher.h"
#include "dialogs/dialog_registry.h"
#include "remote/gui_port.h"

#include <gtk/gtk.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();
#endif

namespace {

// What the thread checker ignores while it lives: this thread's memory accesses, none of its
// synchronisation. Nothing outside the ThreadSanitizer build.
struct UncheckedAccesses {
#if defined(__SANITIZE_THREAD__)
    UncheckedAccesses() {
        __tsan_ignore_thread_begin();
    }
    ~UncheckedAccesses() {
        __tsan_ignore_thread_end();
    }
#else
    UncheckedAccesses() {}
#endif
};

// One piece of work on its way to the GTK thread. A waiting caller shares it with the idle source,
// so a caller that gave up leaves it to the source alone.
struct GuiPortTask {
    std::function<bool()> work;  // true: run again on the next idle pass
    bool done = false;           // guarded by the port's mutex
};

class GtkGuiPort : public GuiPort {
  public:
    GtkGuiPort() : gtk_thread_(std::this_thread::get_id()) {}

    using GuiPort::runAndWait;
    bool runAndWait(std::function<void()> work, std::function<bool()> giveUp) override {
        if (std::this_thread::get_id() == gtk_thread_) {
            work();  // waiting for our own main loop would never end
            return true;
        }
        auto task = std::make_shared<GuiPortTask>();
        task->work = [this, task = task.get(), work = std::move(work)] {
            work();
            std::lock_guard<std::mutex> lock(mutex_);
            task->done = true;
            finished_.notify_all();
            return false;
        };
        add(task);
        std::unique_lock<std::mutex> lock(mutex_);
        finished_.wait(lock, [&] { return task->done || giveUp(); });
        return task->done;
    }

    void wakeWaiters() override {
        std::lock_guard<std::mutex> lock(mutex_);
        finished_.notify_all();
    }

    void post(std::function<void()> work) override {
        postRetried([work = std::move(work)] {
            work();
            return false;
        });
    }

    void postRetried(std::function<bool()> work) override {
        auto task = std::make_shared<GuiPortTask>();
        task->work = std::move(work);
        add(task);
    }

    void showMessage(const std::string& text) override {
        post([text] { ::showMessage(text.c_str(), true, false, false); });
    }

    bool reloadPreferences() override { return ::reloadPreferences(); }

    // A snapshot of a value the GTK thread changes, as every status read of the GUI's state is.
    int editMode() override { return g_mouse_mode; }

    bool machineWorkHook(bool starting) override { return ::machineWorkHook(starting); }

    bool requestThread(WorkerEntry entry, void* argument) override {
        return ::requestThread(entry, argument, false);
    }

    void loadJobFile(const std::string& path) override { idleOpenJobFile(path); }
    void downloadServerJob(int job) override { idleDownloadServerJob(job); }
    void startJob() override { idleStartJob(); }
    void serverJobRequest(int code) override { handleServerJobRequest(code); }

    std::vector<std::string> openDialogNames() override { return visibleDialogNames(); }
    GuiLookup lookUpWidget(const std::string& dialog, const std::string& widget) override {
        return lookUpRemoteWidget(dialog, widget);
    }
    std::optional<std::string> formValue(const std::string& dialog, const std::string& widget) override {
        return remoteFormValue(dialog, widget);
    }
    void setFormValues(const std::string& dialog, const std::vector<std::string>& words) override {
        idleSetFormValues(dialog, words);
    }
    void emitWidgetSignal(const std::string& dialog, const std::string& widget, const char* signal) override {
        idleActivateWidget(dialog, widget, signal);
    }
    void deliverPointerEvent(const RemotePointerEvent& event) override { idleMouseEvent(event); }
    std::vector<int> selectedLineIds() override { return ::selectedLineIds(); }

  private:
    // Ahead of GTK's redraws and of default-priority idle work. The task is made on the caller's
    // thread and read on the GTK thread; GLib's own locking orders that hand-over, but outside the
    // view of the thread checker, so the hand-over lock orders it in terms the checker sees too.
    static void add(const std::shared_ptr<GuiPortTask>& task) {
        std::lock_guard<std::mutex> lock(handover_mutex_);
        addIdleFromAnyThread(G_PRIORITY_HIGH_IDLE, run, new std::shared_ptr<GuiPortTask>(task), release);
    }
    static gboolean run(gpointer data) {
        std::shared_ptr<GuiPortTask> task;
        {
            std::lock_guard<std::mutex> lock(handover_mutex_);
            task = *static_cast<std::shared_ptr<GuiPortTask>*>(data);
        }
        return task->work() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
    }
    static void release(gpointer data) { delete static_cast<std::shared_ptr<GuiPortTask>*>(data); }

    static std::mutex handover_mutex_;
    std::thread::id gtk_thread_;
    std::mutex mutex_;
    std::condition_variable finished_;
};

std::mutex GtkGuiPort::handover_mutex_;

}  // namespace

guint addIdleFromAnyThread(gint priority, GSourceFunc function, gpointer data, GDestroyNotify notify) {
    const UncheckedAccesses glibOwnHandover;
    return g_idle_add_full(priority, function, data, notify);
}

void installGtkGuiPort() {
    static GtkGuiPort port;
    g_gui_port = &port;
}
