/*
 * Reads the /proc/self/exe link; a completely filled buffer counts as failure, since readlink cuts
 * long paths silently.
 */
#include "platform/win/Module.h"

#include <unistd.h>

namespace win {

bool GetModuleFileName(std::string& path) {
    char buffer[261];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof buffer))
        return false;
    path.assign(buffer, static_cast<std::size_t>(n));
    return true;
}

}  // namespace win
