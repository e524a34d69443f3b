// The tool-head kinematics of each tool, kept as kinematics files in the profile folder.
#pragma once

#include "program/dh_chain.h"

#include <memory>

// The chain of qorcontrol_kinematics/tool<tool>.dh in the profile folder, or of alt_tool<tool>.dh
// when alternate is set; none when the file is missing or is not a valid chain.
std::unique_ptr<DhChain> loadToolKinematics(int tool, bool alternate);
