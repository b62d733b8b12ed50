// The D-Bus service file of the automation server: what /Regserver writes
// into the user's folder and what the install puts into the system's, so
// the session bus starts "PROGRAM /Automation" when a client asks for the
// name. Kept free of the program's libraries for the install's generator.
#pragma once

#include <string>

namespace VNT {

// The bus name the automation server owns.
constexpr const char* kAutomationServiceName = "org.vantor.Automation";

// The file's text for the program at `programPath`; the path is quoted
// when it holds anything but plain path characters.
std::string automationServiceText(const std::string& programPath);

}  // namespace VNT
