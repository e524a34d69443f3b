/*
 * Checks how the text of a job file becomes a Job: which content is recognised, which reader gets
 * it, and what the job looks like when nothing can be read. Most tests go through the fixture's
 * load, which writes the text to a file in a temporary folder and hands its path to Job::fromFile.
 * Preferences are consulted during that call, so a test sets them first. The later tests put a
 * shell script in front of the reader and check its exit status, its arguments and the removal of
 * its temporary file.
 */
#include "jobs/job.h"
#include "jobs/job_content.h"
#include "program/cnc_program.h"
#include "tests/jobs/job_loading_testing.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

namespace {

using testsupport::TempDir;
using testsupport::writeFile;

// Comments in parentheses and a line holding only a number such as N20 are passed over until
// something decides. Leading semicolons and lower case do not hide a plot. Once a "%" line has
// settled on G-code, the plot commands further down no longer matter.
TEST(JobSniff, StructureOfTheFirstLineDecides) {
    struct {
        const char* text;
        JobContent content;
    } cases[] = {
        {"%\nG0X0Y0\nPU;PD;", JobContent::kGcode},
        {"Spindle at 12000 rpm\n", JobContent::kNone},  // a note, no plot
        {";;PU0,0;PD40,0;", JobContent::kHpgl},
        {"IN;SP1;", JobContent::kHpgl},
        {"\x1b%-1B", JobContent::kHpgl},
        {"aa0,0,90;", JobContent::kHpgl},
        {"<?xml version=\"1.0\"?><cut_job><session/></cut_job>", JobContent::kCutJob},
        {"  0\nSECTION\n  2\nHEADER\n", JobContent::kDxf},
        {"999\n$ACADVER\n", JobContent::kNone},  // a DXF comment alone opens no section
        {"(x)\nN10 G90\n", JobContent::kGcode},
        {"(x)\nN20\nG1X1\n", JobContent::kGcode},
        {"(comment)\nG1X1\n", JobContent::kGcode},
        {"x;%", JobContent::kNone},
        {"", JobContent::kNone},
        {"hello world", JobContent::kNone},
    };
    for (const auto& c : cases) {
        // For the empty text fmemopen may give no stream; contentOf then answers kNone itself
        // without calling the sniffer.
        EXPECT_EQ(contentOf(c.text), c.content) << c.text;
    }
}

using JobLoading = JobFileTest;

TEST_F(JobLoading, EachContentGoesToItsReader) {
    auto hpgl = load("IN;SP1;PU0,0;PD400,0;PU;");
    EXPECT_TRUE(hpgl->is_drawing);
    EXPECT_EQ(hpgl->state, kJobReady);
    EXPECT_EQ(hpgl->polylines.count, 1u);

    // The standard command "false" does nothing but fail, so the import ends in an empty job, and
    // the log entry naming the filter proves that the text was taken for DXF.
    std::snprintf(prefs_->dxf2xml_cmd, sizeof prefs_->dxf2xml_cmd, "false");
    auto dxf = load("  0\nSECTION\n");
    EXPECT_EQ(dxf->state, kJobEmpty);
    EXPECT_NE(log_.text().find("Cannot execute false filter !"), std::string::npos) << log_.text();

    // The text is cut off inside a tag: enough to be recognised as XML, but not to be parsed. The
    // job is empty and still gets its server address.
    auto cutJob = load("<?xml version=\"1.0\"?><job");
    EXPECT_EQ(cutJob->state, kJobEmpty);  // no well-formed document
    EXPECT_EQ(cutJob->server_url, std::string(prefs_->userver_url) + "/workplace");
}

// The same program is loaded twice and only the preference differs. With tool management it
// becomes a drawing with cut lines and no program; without it, a compiled program and an empty cut
// list.
TEST_F(JobLoading, GcodeIsADrawingOrAProgramByToolManagement) {
    const std::string program = "%\nG0X0Y0Z0\nG1X10Y0Z0F600\nG1X10Y10Z0\nM2\n";
    prefs_->auto_cnc_tool_management = true;
    auto drawing = load(program);
    EXPECT_TRUE(drawing->is_drawing);
    EXPECT_FALSE(drawing->cnc_program);
    EXPECT_EQ(drawing->polylines.count, 1u);

    prefs_->auto_cnc_tool_management = false;
    auto compiled = load(program);
    EXPECT_FALSE(compiled->is_drawing);
    ASSERT_TRUE(compiled->cnc_program);
    EXPECT_EQ(compiled->state, kJobReady);
    EXPECT_EQ(compiled->polylines.count, 0u);
}

// A file that exists but yields nothing still gives a drawing job with a server address. A file
// that cannot be opened gives a job without one, which keeps the path as its name and has -1 as
// its time.
TEST_F(JobLoading, UnreadableOrUnrecognisedFilesGiveEmptyJobs) {
    auto empty = load("");
    EXPECT_EQ(empty->state, kJobEmpty);
    EXPECT_TRUE(empty->is_drawing);
    EXPECT_EQ(empty->server_url, std::string(prefs_->userver_url) + "/workplace");

    auto unknown = load("x;%");
    EXPECT_EQ(unknown->state, kJobEmpty);
    EXPECT_EQ(unknown->server_url, std::string(prefs_->userver_url) + "/workplace");

    // The load helper would create the file, so fromFile is called directly with a path that was
    // never written.
    const std::string missing = dir_.file("missing");
    auto absent = Job::fromFile(missing.c_str());
    EXPECT_EQ(absent->state, kJobEmpty);
    EXPECT_TRUE(absent->server_url.empty());
    EXPECT_STREQ(absent->name, missing.c_str());
    EXPECT_EQ(absent->source_time, -1);
}

TEST_F(JobLoading, SourceFileTime) {
    Job server;
    // A job that does not come from a file answers 0, as does one without a name; -1 is kept for a
    // file that cannot be found.
    std::snprintf(server.name, sizeof server.name, "Server job %d", 7);
    EXPECT_EQ(server.sourceFileTime(), 0);

    Job unnamed;
    EXPECT_EQ(unnamed.sourceFileTime(), 0);

    const std::string path = dir_.file("plot");
    ASSERT_TRUE(writeFile(path, "IN;"));
    struct stat status;
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    auto job = Job::fromFile(path.c_str());
    EXPECT_EQ(job->source_time, int64_t(status.st_mtime));

    prefs_->auto_cnc_tool_management = false;
    const std::string program = dir_.file("program.cnc");
    ASSERT_TRUE(writeFile(program, "G1X1F60\nM2\n"));
    auto programJob = Job::fromFile(program.c_str());
    ASSERT_TRUE(programJob->cnc_program);
    EXPECT_EQ(programJob->sourceFileTime(), programJob->source_time);
    // sourceFileTime looks at the file again on each call, so it matches the stored time while the
    // file exists and turns to -1 once it is removed.
    ASSERT_EQ(std::remove(program.c_str()), 0);
    EXPECT_EQ(programJob->sourceFileTime(), -1);
}

// Adds a preprocessor to the loading fixture. The command stays in the preferences, so every load
// after usePreprocessor goes through the script.
class JobPreprocessor : public JobLoading {
  protected:
    // A script as the configured command; it gets the job's path and the output file as "$1" and
    // "$2".
    void usePreprocessor(const std::string& body) {
        const std::string script = dir_.file("pre.sh");
        ASSERT_TRUE(writeFile(script, body));
        // The quotes keep the script's path one word for the shell.
        std::snprintf(prefs_->preprocessor_cmd, sizeof prefs_->preprocessor_cmd, "sh '%s'", script.c_str());
    }
};

// The script writes the same plot whatever its status, so only the status can make the difference.
// Output is read after 0 and 128 and dropped after 1, which leaves no lines and no server address.
TEST_F(JobPreprocessor, ExitStatusDecides) {
    struct {
        int status;
        bool read;
    } cases[] = {{0, true}, {1, false}, {128, true}};
    for (const auto& c : cases) {
        usePreprocessor("printf 'IN;PU0,0;PD400,0;' > \"$2\"; exit " + std::to_string(c.status) + "\n");
        // The file itself holds no plot, so a line in the job can only come from the script's
        // output.
        auto job = load("x");
        EXPECT_EQ(job->polylines.count, c.read ? 1u : 0u) << c.status;
        EXPECT_EQ(job->server_url.empty(), !c.read) << c.status;
        // The temporary output file has to be gone even when its content was not used.
        EXPECT_EQ(temporaryFiles("qorcontrol_post_job"), 0) << c.status;
    }
    EXPECT_NE(log_.text().find("' returned error status 1\n"), std::string::npos) << log_.text();
}

// A command of three characters counts as none: the file is read as it stands and nothing is
// logged.
TEST_F(JobPreprocessor, ShortCommandIsNotRun) {
    std::snprintf(prefs_->preprocessor_cmd, sizeof prefs_->preprocessor_cmd, "cat");
    auto job = load("IN;PU0,0;PD400,0;");
    EXPECT_EQ(job->polylines.count, 1u);
    EXPECT_EQ(log_.text(), "");
}

TEST_F(JobPreprocessor, PathReachesTheCommandAsOneArgument) {
    const std::string seen = dir_.file("seen");
    // The script notes the path it received, then copies the job unchanged to the output, so the
    // plot can still be loaded.
    usePreprocessor("printf '%s' \"$1\" > '" + seen + "'; cp \"$1\" \"$2\"\n");
    const std::string folder = dir_.file("odd");
    std::filesystem::create_directory(folder);
    // Spaces, double quotes, backticks and $( ) all mean something to a shell, even within double
    // quotes for the last three.
    const std::string path = folder + "/a \"b\" `touch x` $(touch x).plt";
    ASSERT_TRUE(writeFile(path, "IN;PU0,0;PD400,0;"));
    const std::string cwd = std::filesystem::current_path();
    // If a shell ran either "touch x", the file would appear in the current folder, where the
    // check below looks for it. The folder belongs to the whole process, so it is put back right
    // after the load.
    std::filesystem::current_path(folder);
    auto job = Job::fromFile(path.c_str());
    std::filesystem::current_path(cwd);
    EXPECT_EQ(testsupport::readFile(seen), path);
    EXPECT_EQ(job->polylines.count, 1u);
    EXPECT_FALSE(std::filesystem::exists(folder + "/x"));
    EXPECT_EQ(temporaryFiles("qorcontrol_post_job"), 0);
}

}  // namespace
