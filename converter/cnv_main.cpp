#include "converter/cnv_main.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "converter/cnv_command_line.h"
#include "converter/cnv_globals.h"
#include "converter/cnv_modes.h"
#include "converter/cnv_prefs.h"
#include "converter/common_cut.h"
#include "converter/cutfile_writer.h"
#include "converter/dxf_document.h"
#include "converter/frasle.h"
#include "converter/hpgl_reader.h"
#include "converter/hpgl_writer.h"
#include "converter/line_cleanup.h"
#include "converter/part_building.h"
#include "persistence/storable_libxml_file.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace {

void echo(int argc, char** argv) {
    for (int i = 0; i < argc; ++i) {
        fprintf(stderr, "%s ", argv[i]);
    }
    fputs("\n\n", stderr);
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    if (stat(a.c_str(), &first) != 0 || stat(b.c_str(), &second) != 0) {
        return a == b;
    }
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// Without parts the output becomes a copy of the input. When both name one file there is nothing to
// do: removing the output first would destroy the input.
void copyInputToOutput(const std::string& input, const std::string& output) {
    if (sameFile(input, output)) {
        return;
    }
    unlink(output.c_str());
    platform::copyFile(input, output);
}

// The parts as a cut job or an HPGL plot, or a copy of the input when there are none.
void writeOutput(const std::string& input, const std::string& output) {
    if (g_cnv_parts.count == 0) {
        copyInputToOutput(input, output);
    } else if (g_cnv_prefs->xml_output) {
        cnvWriteCutfile(output, g_cnv_parts);
    } else {
        cnvWriteHpglFile(output, g_cnv_parts);
    }
}

// The report program gets the job's size and the output path as separate arguments, never through a
// shell line, so no path can run anything. The line shows the path as typed; the program gets the
// file's real place, so it can open it.
void runReport(double width, double height, const std::string& typedOutput, const std::string& output) {
    char size[2][64];
    snprintf(size[0], sizeof size[0], "%.0lf", width);
    snprintf(size[1], sizeof size[1], "%.0lf", height);
    fprintf(stderr, "Exec: kelvane_report.bat %s %s \"%s\"\n", size[0], size[1], typedOutput.c_str());
    platform::runProgram({"kelvane_report.bat", size[0], size[1], output});
}

// A drawing that cannot be read must not pass for an empty one: that would replace the output by
// a copy of nothing and report success. Opened without blocking, so a pipe is refused, not waited on.
// The messages name the file that was tried, so a drive path or a backslash shows where it was looked
// for.
bool inputIsReadable(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) {
        fprintf(stderr, "Error: cannot read the input file \"%s\": %s\n", path.c_str(), strerror(errno));
        return false;
    }
    struct stat status {};
    const bool regular = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    close(fd);
    if (!regular) {
        fprintf(stderr, "Error: the input \"%s\" is not a regular file\n", path.c_str());
    }
    return regular;
}

// Joins until a pass joins nothing and cleans up.
void joinAndCleanUp() {
    if (g_loose_polylines.count > 0) {
        while (cnvJoinPolylines(kCnvJoinTolerance)) {
        }
    }
    cnvSplitOffSpurs();
    cnvCloseAndOrient();
    cnvBuildShrunkCopies();
}

// Every part is cut around its outline; a part of one line has that line as its outline.
void markOutlines() {
    cnvForEach(g_cnv_parts, [](CnvPart& part) {
        if (!part.outline) {
            part.outline = part.lines.data_of(part.lines.first);
        }
        if (part.outline) {
            part.outline->out = true;
        }
    });
}

}  // namespace

VPrefs* cnvLoadSettings() {
    storable_libxml_file file(platform::mapPath(kCnvConfigPath).c_str());
    storable* read = file.read_single();
    VPrefs* settings = dynamic_cast<VPrefs*>(read);
    if (!settings) {
        delete read;
        settings = new VPrefs;
    }
    settings->stored = 0;
    return settings;
}

int cnvMain(int argc, char** argv) {
    if (argc < 3 || argc > 6) {
        cnvPrintUsage(argv[0]);
        return 1;
    }
    echo(argc, argv);
    CnvCommandLine line;
    if (!cnvParseCommandLine(argc, argv, line)) {
        cnvPrintUsage(argv[0]);
        return 1;
    }
    const std::string input = platform::mapPath(line.input);
    const std::string output = platform::mapPath(line.output);
    if (!inputIsReadable(input)) {
        return 1;
    }
    g_cnv_prefs = cnvLoadSettings();
    if (line.dxf) {
        cnvReadDxfFile(input);
    } else {
        cnvReadHpglFile(input);
    }
    if (line.breakMode && g_loose_polylines.count > 0) {
        cnvRunBreakMode(output);
        return 0;
    }
    joinAndCleanUp();
    if (line.splitMode && g_loose_polylines.count > 0) {
        cnvRunSplitMode(line.pageSize, output);
        return 0;
    }
    const point3d jobSize = cnvBuildParts();
    if (cnvCommonCutParts()) {
        cnvOrphanLinesToParts();
    }
    markOutlines();
    if (g_cnv_prefs->vedevi_cut) {
        cnvFrasleParts(g_cnv_parts);
    }
    writeOutput(input, output);
    runReport(jobSize.x, jobSize.y, line.output, output);
    cnvFreeParts();
    return 0;
}
