// A whole file read into memory in one go.
#pragma once

#include <string>

// The file's bytes in text; false, text empty, when the file cannot be opened or read.
bool readFileText(const char* path, std::string& text);
