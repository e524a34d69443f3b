// Tool numbers as programs and jobs give them: 0 to 5 are the head's tools, 6 to 99 the tool
// warehouse's.
#pragma once

constexpr int kLastHeadTool = 5;
constexpr int kFirstWarehouseTool = 6;
constexpr int kLastWarehouseTool = 99;

// One of the head's tools 1 to 5 (0 is none).
constexpr bool isHeadTool(int tool) {
    return tool >= 1 && tool <= kLastHeadTool;
}
