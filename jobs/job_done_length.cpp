/*
 * Measures how far a job has got, taking the finished length from its program if it has one, and
 * reading it inside the controller's callback together with the length in hand.
 */
#include "jobs/job_done_length.h"

#include "control/controller.h"
#include "jobs/job.h"
#include "program/cnc_program.h"

namespace {

double finishedLength(const Job& job) {
    const CncProgram* program = job.cnc_program.get();
    return program ? program->progress.load() : double(job.done_length);
}

}  // namespace

JobDoneLength jobDoneLength(const Job& job, const QorControl* controller) {
    if (!controller) {
        return {0, finishedLength(job)};
    }
    return controller->pathLengthShown.read([&job](double inPath) {
        return JobDoneLength{inPath, finishedLength(job)};
    });
}
