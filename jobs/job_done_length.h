// The length of a job done, as readers beside its run see it (the command server's progress, the
// window's share done): its finished lines, or its program's finished actions, and the length along
// the one in hand, both as one step of the run left them, so that their sum never steps back.
#pragma once

class Job;
class QorControl;

struct JobDoneLength {
    double inPath = 0;    // mm along the line or action in hand; 0 without a controller
    double finished = 0;  // mm
};

JobDoneLength jobDoneLength(const Job& job, const QorControl* controller);
