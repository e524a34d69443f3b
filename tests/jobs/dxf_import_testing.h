// The DXF import's tests: a job imported with its mapped drives, preferences and log of its own.
#pragma once

#include "jobs/job.h"
#include "tests/support/control/scoped_log.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace dxftesting {

class DxfImportTest : public testing::Test {
  protected:
    DxfImportTest() : drives_("QORCONTROL_DRIVES", dir_.file("drives")) {
        prefs_->default_coordsys = 0;
        for (int pen = 1; pen <= 8; ++pen) {
            prefs_->hpgl_pens[pen] = pen;
        }
    }

    // The job after importing the file at path.
    std::unique_ptr<Job> import(const std::string& path) {
        auto job = std::make_unique<Job>();
        job->importDxf(path.c_str());
        return job;
    }

    // Files of the name's prefix left in the mapped c:/temp.
    int temporaryFiles(const std::string& prefix = "qorcontrol_tmp-") const {
        const std::string folder = dir_.file("drives/c/temp");
        int count = 0;
        if (std::filesystem::exists(folder)) {
            for (const auto& entry : std::filesystem::directory_iterator(folder)) {
                count += entry.path().filename().string().rfind(prefix, 0) == 0;
            }
        }
        return count;
    }

    testsupport::TempDir dir_;
    testsupport::ScopedEnv drives_;
    testsupport::ScopedPrefs prefs_;
    testsupport::ScopedLog log_;
};

}  // namespace dxftesting
