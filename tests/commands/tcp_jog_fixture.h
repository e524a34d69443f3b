// What the tool-centre-point jog's tests share: a head whose A axis tilts the tool, carried H below
// the pivot, as a chain in memory or as a kinematics file in the profile folder.
#pragma once

#include "app/work_area_frame_state.h"
#include "program/dh_chain.h"
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

namespace tcptest {

// The tool hangs H below the pivot (last row); the rows around A's turn tilt it in the X-Z plane, so
// A at 90 degrees points it along +X.
inline const char kTiltingHead[] = "0 90 0 0 1 0\n0 0 0 A 1 0\n0 -90 0 0 1 0\n0 0 H 0 -1 0\n";
constexpr double kToolLength = 100;  // mm

inline std::shared_ptr<DhChain> tiltingHead() {
    auto chain = std::make_shared<DhChain>();
    std::istringstream text(kTiltingHead);
    chain->parse(text, "tilting head");
    return chain;
}

// The head as the chain file of tool number `tool` in the profile folder.
inline void writeTiltingHead(const std::string& profile, int tool) {
    const std::string folder = profile + "/qorcontrol_kinematics";
    std::filesystem::create_directories(folder);
    testsupport::writeFile(folder + "/tool" + std::to_string(tool) + ".dh", kTiltingHead);
}

inline void setJogTcpChain(std::shared_ptr<DhChain> chain, double length) {
    std::atomic_store(&g_jog_tcp_chain, std::move(chain));
    g_jog_tcp_tool_length = length;
}

}  // namespace tcptest
