// The command line of qorcontrol: the argument vector the program's entry builds and what its words
// ask for. Both are pure, so that what a command line does can be read off without starting the
// program; the entry then carries the steps out in order (app/startup.cpp).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The vector holds the program name, "-s" and at most this many words of the command line.
constexpr int kMaxCommandLineWords = 30;
// The longest user name and password an option copies (the preferences' fields hold 512 bytes).
constexpr std::size_t kMaxOptionText = 511;

// The program name, "-s", then the first kMaxCommandLineWords of argv[1..]: argv's own strings, so
// that overwriting a word (the password) overwrites what the process shows as its command line.
std::vector<char*> startArgumentVector(int argc, char** argv);

enum class StartOption {
    Help,             // "-h": the usage text, then the end of the process
    NoGui,            // "-nogui": the main window hidden
    FullScreen,       // "-f": layout mode 2
    FollowHead,       // "-F"
    SimulatedIo,      // "-SimulIO": the controller rebuilt with the in-memory I/O image
    Minimal,          // "-m": layout mode 0
    RestorePosition,  // "-n": no homing, the saved position and must-home flag restored
    SkipHoming,       // "-N": no homing
    Autostart,        // "-x"
    Autoload,         // "-a"
    CommandServer,    // "-s"
    HttpServer,       // "-http": the placeholder thread
    UserName,         // "-u" name
    Password,         // "-p" password
    Job,              // the first word that is no option: the job file
};

struct StartStep {
    StartOption option;
    int word;  // index in the vector of the option's value (the job's own word for Job), else -1
};

// What the words of the vector ask for, in order from its second entry. Options are compared whole;
// "-u", "-p" and "-l" take the next word as their value when one follows ("-l" only skips it), and as
// the last word are the job file. The first other word is the job and ends the list.
struct StartPlan {
    std::vector<StartStep> steps;
    // A job was named with no "-a" before it: the program quits after its run and saves nothing at
    // exit (unless homing was switched off).
    bool exitAfterRun = false;
};
StartPlan startPlan(const std::vector<char*>& words);

// The option's value copied into a field of the preferences, at most kMaxOptionText bytes.
void copyOptionText(char (&field)[kMaxOptionText + 1], const char* text);
// Overwrites every character of a word with '*', so the password no longer shows in the process list.
void maskWord(char* word);

// The usage text "-h" writes to the log, line by line.
std::string usageText();
