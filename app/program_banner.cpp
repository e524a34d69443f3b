/*
 * The text is built at the first call and kept, so the returned pointer stays valid.
 */
#include "app/program_banner.h"

#include "platform/program_version.h"

#include <string>

const char* programBanner() {
    static const std::string banner = std::string("qorcontrol ") + kProgramVersion + " - CNC machine control";
    return banner.c_str();
}
