/*
 * Turns a tool number into its file name, 3 giving tool3.dh or alt_tool3.dh, and lets DhChain load
 * it.
 */
#include "program/tool_kinematics.h"

#include "platform/paths.h"

#include <string>

std::unique_ptr<DhChain> loadToolKinematics(int tool, bool alternate) {
    const std::string name = std::string(alternate ? "alt_" : "") + "tool" + std::to_string(tool) + ".dh";
    return DhChain::load(platform::profilePath("qorcontrol_kinematics/" + name));
}
