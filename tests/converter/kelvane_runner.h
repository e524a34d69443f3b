// Running the real kelvane in a temporary folder that stands for the drives, with a report program on
// PATH that writes its arguments one a line into bin/args.txt.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/process.h"
#include "tests/converter/folder_testing.h"
#include "tests/support/temp_dir.h"

struct KelvaneRunner {
    KelvaneRunner()
        : drives("QORCONTROL_DRIVES", dir.path()), path("PATH", dir.file("bin") + ":" + getenv("PATH")) {
        mkdir(dir.file("bin").c_str(), 0755);
        testsupport::writeFile(dir.file("bin/kelvane_report.bat"),
                               "printf '%s\\n' \"$@\" >\"$(dirname \"$0\")/args.txt\"\n");
    }

    // The configuration file the run reads.
    void configure(const std::string& settings) {
        EXPECT_TRUE(platform::makeFolders(dir.file("c/vantrel/etc")));
        testsupport::writeFile(dir.file("c/vantrel/etc/kelvane.xml"), settings);
    }

    // kelvane with the arguments; keeps its status and its messages.
    void run(const std::vector<std::string>& arguments) {
        std::vector<std::string> argv{"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", KELVANE_PATH};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        EXPECT_TRUE(platform::runProgramCapture(argv, messages, status));
    }

    // The report's arguments, one a line; empty when no report ran.
    std::string reported() const { return testsupport::readFile(dir.file("bin/args.txt")); }

    testsupport::TempDir dir;
    testsupport::ScopedEnv drives;
    testsupport::ScopedEnv path;
    int status = -1;
    std::string messages;
};

// kelvane with the DXF filter on PATH and its temporary files in a folder of their own; keeps what it
// wrote and the size it reported.
struct FilteredRun : KelvaneRunner {
    FilteredRun()
        : filter("PATH", folderOf(DXF2XML_PATH) + ":" + getenv("PATH")), tmp("TMPDIR", temporaries.path()) {}

    // kelvane with the arguments and then the output, a file of the run's folder.
    void convert(std::vector<std::string> arguments, const std::string& output) {
        arguments.push_back(dir.file(output));
        run(arguments);
        written = testsupport::readFile(dir.file(output));
        std::istringstream args(reported());
        args >> width >> height;
    }

    testsupport::TempDir temporaries;
    testsupport::ScopedEnv filter;
    testsupport::ScopedEnv tmp;
    std::string written;
    double width = NAN;
    double height = NAN;
};
