// Loading job files in the tests: the content a text is sniffed as, and a fixture whose load writes
// the text to a file and loads it as the program loads a job file.
#pragma once

#include "jobs/job.h"
#include "jobs/job_content.h"
#include "tests/jobs/dxf_import_testing.h"

#include <cstdio>
#include <memory>
#include <string>

inline JobContent contentOf(const std::string& text) {
    FILE* file = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
    if (!file) {
        return JobContent::kNone;  // an empty buffer: nothing to recognise
    }
    const JobContent content = sniffJobContent(file);
    fclose(file);
    return content;
}

// The points of the job's cut lines, all together.
inline int pointsIn(const Job& job) {
    int points = 0;
    for (unsigned i = 0; i < job.polylines.count; ++i) {
        points += job.polylines[i]->n_points;
    }
    return points;
}

class JobFileTest : public dxftesting::DxfImportTest {
  protected:
    std::unique_ptr<Job> load(const std::string& text) {
        const std::string path = dir_.file("job");
        EXPECT_TRUE(testsupport::writeFile(path, text));
        return Job::fromFile(path.c_str());
    }
};
