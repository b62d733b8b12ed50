#include "studio/frame/AutomationServiceFile.h"

#include <cctype>

namespace VNT {

namespace {

// The Exec line of the service file: the path quoted when it holds
// anything but plain path characters.
std::string serviceExecLine(const std::string& path) {
    bool plain = !path.empty();
    for (char c : path)
        plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '.' || c == '_' || c == '-' ||
                          c == '+');
    if (plain)
        return path + " /Automation";
    std::string quoted = "'";
    for (char c : path)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "' /Automation";
}

}  // namespace

std::string automationServiceText(const std::string& programPath) {
    return std::string("[D-BUS Service]\nName=") + kAutomationServiceName + "\nExec=" + serviceExecLine(programPath) +
           "\n";
}

}  // namespace VNT
