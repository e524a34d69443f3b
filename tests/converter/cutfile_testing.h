// Cut jobs in tests: the header's local time, the one line that varies, masked as "TIME".
#pragma once

#include <string>

inline std::string maskedCutfileTime(std::string job) {
    const std::string stamp = "File generated on ";
    const size_t at = job.find(stamp);
    if (at != std::string::npos) {
        const size_t from = at + stamp.size();
        job.replace(from, job.find('\n', from) - from, "TIME");
    }
    return job;
}
