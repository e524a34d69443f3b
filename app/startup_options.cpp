/*
 * Turns the command line into a list of steps without carrying any of them out. The argument
 * vector is built first, then startPlan walks it once and records each option with the index of
 * its value, so the caller fetches the text from the same vector. A value has to be copied before
 * maskWord runs, since masking overwrites the only text the vector holds.
 */
#include "app/startup_options.h"

#include "app/program_banner.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Writable arrays rather than literals, because the vector holds plain char pointers.
char g_startup_program_name[] = "qorcontrol";
char g_startup_server_word[] = "-s";

// An option word; takesValue: the next word is its value when one follows.
struct OptionWord {
    const char* text;
    StartOption option;
    bool takesValue;
};

// Matching is by whole word and case, so "-f" and "-F", or "-n" and "-N", are different options.
const OptionWord kStartupOptionWords[] = {
    {"-h", StartOption::Help, false},
    {"-nogui", StartOption::NoGui, false},
    {"-f", StartOption::FullScreen, false},
    {"-F", StartOption::FollowHead, false},
    {"-SimulIO", StartOption::SimulatedIo, false},
    {"-m", StartOption::Minimal, false},
    {"-n", StartOption::RestorePosition, false},
    {"-N", StartOption::SkipHoming, false},
    {"-x", StartOption::Autostart, false},
    {"-a", StartOption::Autoload, false},
    {"-s", StartOption::CommandServer, false},
    {"-http", StartOption::HttpServer, false},
    {"-u", StartOption::UserName, true},
    {"-p", StartOption::Password, true},
};

// "-l" takes a value that nothing reads.
const char kSkippedOption[] = "-l";

const OptionWord* findStartupOption(const char* word) {
    for (const OptionWord& row : kStartupOptionWords) {
        if (strcmp(row.text, word) == 0) {
            return &row;
        }
    }
    return nullptr;
}

const char* const kUsageLines[] = {
    " -f : Full screen.\n",
    " -m : Mimimal user interface.\n",
    " -F : Zoom to Follow the machine head.\n",
    " -n : Don't perform homing.\n",
    " -x : Autostart executing job.\n",
    " -s : Start a Control Server thread.\n",
    " -http : Start a HTTP Server thread.\n",
    " -a : Autoload Job [Don't Exit After Exec.].\n",
    " -SimulIO : Export I/O values on the run.\n",
    " file : Any HPGL Plt, G-Code CNC, DXF or VantrelXML cutfile.\n\n",
};

}  // namespace

std::vector<char*> startArgumentVector(int argc, char** argv) {
    std::vector<char*> words{g_startup_program_name, g_startup_server_word};
    // An argc of 0 or 1 gives no words; an argc of 41 gives 40, cut to 30, so the vector then has
    // 32 entries.
    const int given = std::min(std::max(argc - 1, 0), kMaxCommandLineWords);
    words.insert(words.end(), argv + 1, argv + 1 + given);
    return words;
}

StartPlan startPlan(const std::vector<char*>& words) {
    StartPlan plan;
    bool autoload = false;
    const int count = int(words.size());
    for (int i = 1; i < count; ++i) {
        const char* word = words[i];
        const bool valueFollows = i + 1 < count;
        if (strcmp(word, kSkippedOption) == 0 && valueFollows) {
            ++i;
            continue;
        }
        const OptionWord* row = findStartupOption(word);
        // An option lacking its value is taken as the job, like any unknown word. Since reading
        // stops here, "-a" counts only before the job: "-a part.cnc" leaves exitAfterRun false,
        // while "part.cnc -a" sets it.
        if (!row || (row->takesValue && !valueFollows)) {
            plan.steps.push_back({StartOption::Job, i});
            plan.exitAfterRun = !autoload;
            break;
        }
        autoload = autoload || row->option == StartOption::Autoload;
        // The increment records the value's index and also steps past it. In "qorcontrol -s -u op
        // part.cnc" the user name step gets 3, and the loop goes on at 4 with the job.
        plan.steps.push_back({row->option, row->takesValue ? ++i : -1});
    }
    return plan;
}

void copyOptionText(char (&field)[kMaxOptionText + 1], const char* text) {
    // The array reference keeps the field's real size, so a text of 600 bytes is cut to 511 and
    // still ends in a zero.
    snprintf(field, sizeof field, "%s", text);
}

void maskWord(char* word) {
    // The length stays the same and the closing zero is kept.
    memset(word, '*', strlen(word));
}

std::string usageText() {
    char head[256];
    snprintf(head, sizeof head, "usage: %s [-f] [-m] [-n] [-x] [-a] [file]\n%s - %s\n\nOptions:\n",
             g_startup_program_name, g_startup_program_name, programBanner());
    std::string text = head;
    for (const char* line : kUsageLines) {
        text += line;
    }
    return text;
}
