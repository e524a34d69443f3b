// The command line's option phase as a pure function: which steps a command line asks for, whether
// the program quits after a command-line job (and then saves nothing), and the argument vector's
// bounds.
#include "app/startup_options.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The steps as words: "server", "job=NAME", "user=NAME", "autoload", ...
std::string describe(const StartPlan& plan, const std::vector<char*>& words) {
    // Indexed by the option's numeric value, so the order must follow the enumeration: a new
    // option needs its name at the same place. The names ending in = are followed by a word of the
    // command line.
    static const char* const kNames[] = {"help",    "nogui",   "full",   "follow",    "simulio",
                                         "minimal", "restore", "nohome", "autostart", "autoload",
                                         "server",  "http",    "user=",  "password=", "job="};
    std::string text;
    for (const StartStep& step : plan.steps) {
        text += text.empty() ? "" : " ";
        text += kNames[int(step.option)];
        // The step holds an index into the vector, not a text, so words must be the same vector
        // the plan was made from. A negative index means the step has no word.
        if (step.word >= 0) {
            text += words[step.word];
        }
    }
    return text;
}

// The vector the entry builds from these words of the command line.
struct CommandLine {
    // The pointers in argv point into the strings of texts, so texts must not grow or be
    // reassigned afterwards. A copied CommandLine would still point at the strings of the first.
    explicit CommandLine(const std::vector<std::string>& given) : texts(given) {
        argv.push_back(program);
        for (std::string& text : texts) {
            argv.push_back(text.data());
        }
        words = startArgumentVector(int(argv.size()), argv.data());
    }
    // A writable array, because argv holds plain char pointers.
    char program[16] = "./qorcontrol";
    std::vector<std::string> texts;
    std::vector<char*> argv;
    std::vector<char*> words;
};

// The expected steps are written as describe gives them, separated by single spaces.
struct OptionCase {
    const char* what;
    std::vector<std::string> words;
    const char* steps;
    bool exitAfterRun;
};

// Each plan begins with server, since the vector carries its own -s ahead of the given words. An
// option that needs a value counts as a job when it is the last word. The program quits after the
// run if there is a job and no -a came before it: job.plt alone quits, -a job.plt stays open.
TEST(StartupOptions, EachCommandLineAsksForItsSteps) {
    const OptionCase cases[] = {
        {"no options: the server, no job, saved at exit", {}, "server", false},
        {"a job quits after its run and saves nothing", {"job.plt"}, "server job=job.plt", true},
        {"-a before the job keeps the program open", {"-a", "job.plt"}, "server autoload job=job.plt", false},
        {"-a after the job is never seen", {"job.plt", "-a"}, "server job=job.plt", true},
        {"a trailing -p is a job", {"-p"}, "server job=-p", true},
        {"a trailing -u is a job", {"-a", "-u"}, "server autoload job=-u", false},
        {"-l skips its value", {"-l", "x", "job.plt"}, "server job=job.plt", true},
        {"a trailing -l is a job", {"-l"}, "server job=-l", true},
        {"options are whole words: -nx is a job", {"-nx"}, "server job=-nx", true},
        {"-u and -p take their values",
         {"-u", "ann", "-p", "pw", "j"},
         "server user=ann password=pw job=j",
         true},
        {"a value that looks like an option is still the value",
         {"-u", "-a", "j"},
         "server user=-a job=j",
         true},
        {"the other options in order",
         {"-h", "-nogui", "-f", "-F", "-SimulIO", "-m", "-n", "-N", "-x", "-s", "-http"},
         "server help nogui full follow simulio minimal restore nohome autostart server http",
         false},
        {"the words after the job are ignored", {"a.plt", "b.plt", "-x"}, "server job=a.plt", true},
    };
    for (const OptionCase& c : cases) {
        CommandLine line(c.words);
        const StartPlan plan = startPlan(line.words);
        EXPECT_EQ(describe(plan, line.words), c.steps) << c.what;
        EXPECT_EQ(plan.exitAfterRun, c.exitAfterRun) << c.what;
    }
}

TEST(StartupOptions, TheVectorHoldsAtMostThirtyWordsOfArgvsOwnStrings) {
    std::vector<std::string> words(kMaxCommandLineWords, "-x");
    words.push_back("job.plt");  // word 31
    CommandLine line(words);
    // Two more than the limit: the program name and the added -s stand before the thirty words.
    // The job, word 31, is dropped, so there is neither a job step nor a quit.
    ASSERT_EQ(line.words.size(), size_t(kMaxCommandLineWords + 2));
    EXPECT_STREQ(line.words[0], "qorcontrol");
    EXPECT_STREQ(line.words[1], "-s");
    EXPECT_EQ(line.words[2], line.argv[1]) << "argv's own string, so masking it masks the process list";
    EXPECT_EQ(describe(startPlan(line.words), line.words).find("job="), std::string::npos);
    EXPECT_FALSE(startPlan(line.words).exitAfterRun);

    // 29 options and the job make 30 words, so the job is now the last that fits.
    words.erase(words.begin());  // now the job is word 30
    CommandLine shorter(words);
    EXPECT_TRUE(startPlan(shorter.words).exitAfterRun);
}

TEST(StartupOptions, OptionTextsAreCutAndThePasswordMasked) {
    char field[kMaxOptionText + 1];
    // 600 characters are cut to the first 511, and the result is still a terminated string.
    const std::string longName(600, 'u');
    copyOptionText(field, longName.c_str());
    EXPECT_EQ(std::string(field), longName.substr(0, 511));

    // A writable array, since the mask is written over the word itself, one star for each of its
    // six characters.
    char password[] = "secret";
    maskWord(password);
    EXPECT_STREQ(password, "******");
}

TEST(StartupOptions, TheUsageTextNamesTheOptions) {
    const std::string usage = usageText();
    // Searching backwards from position 0 can match at the very start and nowhere else, so this
    // checks how the text begins. The two searches below accept their text at any place.
    EXPECT_EQ(usage.rfind("usage: qorcontrol [-f] [-m] [-n] [-x] [-a] [file]\nqorcontrol - qorcontrol ", 0),
              0u);
    EXPECT_NE(usage.find("\n\nOptions:\n -f : Full screen.\n -m : Mimimal user interface.\n"),
              std::string::npos);
    EXPECT_NE(usage.find(" file : Any HPGL Plt, G-Code CNC, DXF or VantrelXML cutfile.\n\n"),
              std::string::npos);
}

}  // namespace
