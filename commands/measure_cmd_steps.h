// The steps the measuring commands share: their guards, homing and login, the hand-off of the
// measurement to the worker and the wait for it, the messages, and the production-server uploads.
// GTK thread only.
#pragma once

#include "app/coordinate_display_units.h"
#include "app/worker_threads.h"
#include "persistence/point3d.h"

#include <atomic>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class Job;
class QorControlPrefs;
class ToolBoxTable;
struct ToolBoxEntry;

// What every worker's record tells: the worker had the machine and measured (set as its work begins).
struct MeasureWork {
    std::atomic<bool> ran{false};
};
// A worker's record. The command and the worker each hold a reference; the results are atomics, and
// the command reads them only once the worker has written them.
struct ThicknessRecord : MeasureWork {
    int count = 0;
    std::vector<point3d> points;  // count + 1 entries, z cleared; z receives each thickness
    double tableOffset = 0;
    std::atomic<int> status{0};
};
struct ToolLengthRecord : MeasureWork {
    double offsetX = 0, offsetY = 0;  // the probe position moved by the head tool's offset, mm
    std::atomic<double> result{-1};   // -1 until written
};
struct ToolRadiusRecord : MeasureWork {
    std::atomic<double> result{-1};
};

// One refusal of a command's guard list: shown, in list order, when refuses holds.
struct MeasureGuard {
    bool refuses;
    const char* text;
};
// Shows the first refusing guard's text (stop icon, waits for OK); true when one refused.
bool refusedByGuards(std::initializer_list<MeasureGuard> guards);

// The controller's reference is lost or its driver is not ready: the homing procedure runs (it asks
// first unless homing is automatic). True when the machine is still not ready afterwards.
bool homeBeforeMeasuring();
// A stop the controller reports on a full poll.
bool measuringStopped();

// Login if needed: with upload set and no server password held, the login is asked for. False when
// the command must end silently (still none held).
bool loggedInForUpload(bool upload);
// Upload set and a server password held.
bool uploading(bool upload);

// The warehouse entry in use when the warehouse is used, -1 otherwise; table receives the warehouse.
int warehouseToolInUse(std::shared_ptr<ToolBoxTable>& table);
// With a warehouse tool in use: store changes its entry, which the controller then takes, and the
// warehouse file is saved. False, changing nothing, without one.
bool storeWithWarehouseTool(const std::function<void(ToolBoxEntry& entry)>& store);

// Clears the finished mark and posts worker with a new reference to record; false after showing
// failureText when it could not start.
template <typename Record>
bool postMeasurement(ThreadEntry worker, const std::shared_ptr<Record>& record, const char* failureText,
                     WorkerTicket& ticket);
// The wait for the ticket's worker, keeping the GUI alive: with pleaseWait that text is shown
// meanwhile. Ends with the worker, or earlier when endsEarly holds. The status message is cleared and
// the message window hidden afterwards.
void waitForMeasurement(const WorkerTicket& ticket, const char* pleaseWait,
                        const std::function<bool()>& endsEarly = nullptr);

// The ended worker of work was refused, the machine being another's: "Controller is running !" shown
// (with a controller), and true.
bool measurementRefused(const MeasureWork& work);

// The information icon, waiting for OK.
void showMeasureWarning(const std::string& text);
// The warning of a change: format takes the change and the new value, each in the display unit
// followed by its name.
void warnOfChange(const QorControlPrefs& prefs, const char* format, double change, double value);
// The result, without waiting: shown while passes sleeps of sleepMs go by with the GUI alive, or
// until the operator closes it once openPasses have passed; then hidden.
void showMeasuredResult(const std::string& text, int passes, int sleepMs, int openPasses);

// An empty job that only keeps the configured server's address, made for one upload: the current job
// stays as it is.
std::unique_ptr<Job> uploadOnlyJob();
// The tool value name followed by index (none for 0) to the server; failureText shown on failure.
void uploadToolValue(const char* name, int index, double value, const char* failureText);

// The non-template part of postMeasurement.
bool postMeasurementWorker(ThreadEntry worker, void* argument, const char* failureText, WorkerTicket& ticket);

template <typename Record>
bool postMeasurement(ThreadEntry worker, const std::shared_ptr<Record>& record, const char* failureText,
                     WorkerTicket& ticket) {
    auto argument = std::make_unique<std::shared_ptr<Record>>(record);
    if (!postMeasurementWorker(worker, argument.get(), failureText, ticket)) {
        return false;
    }
    argument.release();  // the worker's now
    return true;
}
