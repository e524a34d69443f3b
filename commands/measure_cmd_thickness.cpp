// The material thickness measured at the job's measure points (or at the configured start point), its
// spread and change judged, uploaded with the thickness map, and the next job fetched.
#include "app/controller_not_ready.h"
#include "commands/command_refusals.h"
#include "commands/job_execution_state.h"
#include "commands/material_thickness.h"
#include "commands/measure_cmd.h"
#include "commands/measure_cmd_steps.h"
#include "commands/server_job_commands.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "jobs/job.h"
#include "program/cnc_program.h"
#include "remote/prod_server.h"

#include <algorithm>
#include <cmath>

namespace {

// Points that stray further than this from their mean (mm) are worth a look.
constexpr double kThicknessSpreadWarning = 2.5;
// A thickness further than this from the last one (mm) may be the wrong material.
constexpr double kThicknessChangeWarning = 5;

// The result view: shown at most 100 x 50 ms, closable after the first second.
constexpr int kThicknessResultPasses = 100;
constexpr int kThicknessResultSleepMs = 50;
constexpr int kThicknessResultOpenPasses = 20;

// The current job's measure points in order, or the configured start point when it has none.
std::shared_ptr<ThicknessRecord> thicknessPoints(const QorControlPrefs& prefs) {
    auto record = std::make_shared<ThicknessRecord>();
    const std::shared_ptr<Job> job = currentJob();
    const int jobPoints = job ? std::min(job->measurePointCount(), int(Job::kMaxMeasurePoints)) : 0;
    record->count = std::max(jobPoints, 1);
    record->points.assign(record->count + 1, point3d{});
    for (int i = 0; i < jobPoints; ++i) {
        record->points[i] = job->cnc_program ? job->cnc_program->measure_points[i] : job->measure_points[i];
    }
    if (jobPoints == 0) {
        record->points[0] = {prefs.mat_thick_measuring_start_x, prefs.mat_thick_measuring_start_y,
                             prefs.mat_thick_measuring_start_z};
    }
    for (point3d& point : record->points) {
        point.z = 0;
    }
    return record;
}

// Every point measured, each a finite thickness.
bool thicknessMeasured(const ThicknessRecord& record) {
    if (record.status.load() < record.count) {
        return false;
    }
    return std::all_of(record.points.begin(), record.points.begin() + record.count,
                       [](const point3d& point) { return std::isfinite(point.z); });
}

// The job the values go to: the current one when the server knows it, else an empty one keeping the
// server's address, made for these uploads alone, so that the job about to run stays loaded.
std::shared_ptr<Job> thicknessUploadJob() {
    std::shared_ptr<Job> job = currentJob();
    if (job && (job->id > 0 || job->server_job)) {
        return job;
    }
    return uploadOnlyJob();
}

void uploadThicknessValue(const Job& job, const char* name, double value, const char* failureText) {
    if (!uploadIndexedServerValue(job, name, 0, value)) {
        showRefusal(failureText);
    }
}

void judgeThicknessChange(const QorControlPrefs& prefs, double thickness) {
    const double previous = prefs.mat_thick_measuring_read_value;
    editCurrentPrefs(
        [thickness](QorControlPrefs& edited) { edited.mat_thick_measuring_read_value = thickness; });
    if (std::fabs(thickness - previous) > kThicknessChangeWarning) {
        warnOfChange(prefs, "Warning: Measured thickness changed by %5.1lf %s to %5.1lf %s",
                     thickness - previous, thickness);
    }
}

// Judges, stores, uploads and shows what the worker measured.
void reportThickness(QorControlPrefs& prefs, const ThicknessRecord& record) {
    const ThicknessFigures figures = thicknessFigures(record.points.data(), record.count);
    const bool upload = uploading(prefs.mat_thick_measuring_upload);
    const std::shared_ptr<Job> job = upload ? thicknessUploadJob() : nullptr;
    if (record.count >= 2) {
        if (figures.spread > kThicknessSpreadWarning) {
            showMeasureWarning(
                catalogueFormatted("Warning: Thickness changed by = %.3lf mm", figures.spread));
        }
        if (job &&
            !uploadServerValue(*job, "thickness_map",
                               thicknessMapText(job->id, record.points.data(), record.count).c_str())) {
            showRefusal("Error uploading thickness map to server");
        }
    }
    judgeThicknessChange(prefs, figures.thickness);
    if (job) {
        uploadThicknessValue(*job, "measured_thickness", figures.thickness,
                             "Error uploading material thickness to server");
        if (prefs.mat_thick_detect_table) {
            uploadThicknessValue(*job, "table_top_offset", record.tableOffset,
                                 "Error uploading table top Z to server");
        }
    }
    showMeasuredResult(
        catalogueFormatted("Measured Material Thickness = %5.1lf %s\n",
                           displayLength(figures.thickness, prefs.length_units), prefs.lengthUnitName()),
        kThicknessResultPasses, kThicknessResultSleepMs, kThicknessResultOpenPasses);
}

// The next job once the thickness is known: the same job again when asked, else the server's next.
void fetchJobAfterThickness(const QorControlPrefs& prefs) {
    if (prefs.mat_thick_measuring_reload && prefs.prod_server_password_given) {
        on_reload_job_from_server_activate(nullptr, nullptr);
    } else if (uploading(prefs.mat_thick_measuring_upload)) {
        downloadNextJob(-1, false);
    }
}

}  // namespace

void* measureThicknessThread(void* argument) {
    const std::unique_ptr<std::shared_ptr<ThicknessRecord>> owned(
        static_cast<std::shared_ptr<ThicknessRecord>*>(argument));
    ThicknessRecord& record = **owned;
    runWorker(WorkerOptions{}, [&record](QorControl& controller) {
        record.ran = true;
        record.status =
            g_material_thickness_routine(controller, record.count, record.points.data(), &record.tableOffset);
    });
    return nullptr;
}

void on_auto_measure_material_thickness_activate(GtkAction* action, gpointer) {
    if (!g_controller) {
        return;
    }
    const std::shared_ptr<QorControlPrefs> prefs = currentPrefs();
    if (refusedByGuards({
            {!prefs->mat_thick_measuring_enabled, "Automatic Material Thickness Measuring is Disabled"},
            {!prefs->enable_mode_3d, "Error: Z Axis / 3D Mode isn't enabled !\n"},
            {g_controller->running, "Controller is running !"},
            {prefs->shared_wa_enabled, "Operation disabled with shared-workarea/multi-heads !"},
        }) ||
        controllerNotReady(false, true) || !loggedInForUpload(prefs->mat_thick_measuring_upload)) {
        return;
    }
    homeBeforeMeasuring();
    // The worker's routine takes the tool away first, under its hold of the machine.
    if (measuringStopped()) {
        return;
    }
    const std::shared_ptr<ThicknessRecord> record = thicknessPoints(*prefs);
    WorkerTicket ticket;
    if (!postMeasurement(measureThicknessThread, record, "Error: Cannot start thickness measure thread.",
                         ticket)) {
        return;
    }
    waitForMeasurement(ticket, action ? "Measuring material thickness: Please wait." : nullptr);
    if (measurementRefused(*record)) {
        return;
    }
    if (!thicknessMeasured(*record)) {
        showRefusal("Error measuring material thickness !");
        return;
    }
    reportThickness(*prefs, *record);
    fetchJobAfterThickness(*prefs);
    g_material_measured = true;
}
