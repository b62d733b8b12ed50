/*
 * Fetches a text by id, or the fallback, and fills in the name by plain replacement, so a "%s"
 * within the name stays.
 */
#include "studio/frame/StringResources.h"

#include "platform/mfc/strings/CString.h"

namespace VNT {

std::string formatStringResource(unsigned id, const char* fallback, const std::string& name) {
    win::CString pattern;
    std::string text = pattern.LoadString(id) ? std::string(static_cast<const char*>(pattern)) : fallback;
    const std::size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, name);
    return text;
}

}  // namespace VNT
