// kelvane's entry: one drawing per run, from the command line to the report command.
#pragma once

class VPrefs;

// The exit status: 1 after the usage text or for an input that is no readable regular file (nothing
// is written then), 0 otherwise.
int cnvMain(int argc, char** argv);

// The configuration file's place, before drive mapping.
constexpr const char* kCnvConfigPath = "c:/vantrel/etc/kelvane.xml";

// The settings of the configuration file, or a new default object when the file gives no single
// "qorcnv-config"; either way never written into a storable file. The caller owns the object.
VPrefs* cnvLoadSettings();
