// JobRun: one run of a drawing job on the controller, from its set-up to the end of its last page.
// It holds what lives only for the run (heights, the discard set-up, the cut phase, the working copy
// of the cut list) and reports to the job's reporter as it goes. Private to job execution.
#pragma once

#include "geometry/point_list.h"
#include "jobs/job.h"

class JobRun {
  public:
    JobRun(Job& job, QorControl& controller) : job_(job), c_(controller) {}

    // The job's execute for a drawing job that passed the start checks.
    bool run();

  private:
    // How a step ends: going on, or the run ends with a stop report, without one (false), or as
    // finished (true, the finish already reported).
    enum class Outcome { kGoOn, kStop, kQuit, kFinished };

    // job_run.cpp: the set-up, the page passes and the end of the run.
    void setUp();
    void placeFirstPage();
    Outcome pagePass();
    void copyCutList();
    void placeCursorOnOwnArea();
    Outcome walkPolylines();
    bool claimNextInOwnArea();
    bool finish();
    void settleAfterLastPage();
    bool end(Outcome outcome);

    // job_run_polyline.cpp: one line of the working copy.
    Outcome cutPolyline(Polyline& polyline);
    Outcome changeCutPhase(int phase);
    Outcome waitForOperator(int finishedPhase);
    Outcome approachFirstLine(const Polyline& polyline);
    Outcome selectTools(const Polyline& polyline);
    PointList toolPath(const Polyline& polyline) const;
    Outcome cutPasses(Polyline& polyline, PointList& path);
    void approachPass(const Polyline& polyline, PointList& path, int pass);
    bool autoMillingZ(const Polyline& polyline) const;
    Outcome afterPolyline(Polyline& polyline);
    void moveToZ(double z);
    bool multiHead() const;

    Job& job_;
    QorControl& c_;
    double safe_z_ = 0;
    double surface_z_ = 0;
    point3d discard_offset_;
    int discard_tool_ = -1;
    int cut_phase_ = 0;
    bool first_polyline_ = true;
    bool restart_scan_ = false;
    PolylineArray copy_;  // the page's lines as this pass cuts them
};
