// ASCII DXF as the list of its group-code pairs: a line holding the group code, then a line holding
// the value, to the end of the file.
#pragma once

#include <string>
#include <vector>

struct DxfPair {
    int code = 0;
    std::string value;  // the value line as written, without its line end
};

// Reads the pairs of the file at path, up to and with the 0/EOF pair; what follows it is not read.
// Lines end in LF or CR LF; a group code may be padded with blanks. On failure returns false with
// one line in error saying what is wrong with which file: it cannot be read, is a binary DXF, is not
// DXF at all, or ends inside a pair.
bool readDxfPairs(const std::string& path, std::vector<DxfPair>& pairs, std::string& error);

// A value without the blanks and tabs around it: keywords and numbers may be padded.
std::string dxfTrimmed(const std::string& text);
