// kelvane's entry: one drawing per run, from the command line to the report command.
#pragma once

// The exit status: 1 after the usage text, 0 otherwise.
int cnvMain(int argc, char** argv);

// The configuration file's place, before drive mapping.
constexpr const char* kCnvConfigPath = "c:/vantrel/etc/kelvane.xml";
