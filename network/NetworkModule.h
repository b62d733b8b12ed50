// The networking module's start-up: the version string that a client sends
// as its connection password and a server expects, set once by the
// application before any game connects.
#pragma once

#include <string>

namespace VNT {
namespace Network {

// Stores the version text, registers the networking classes and makes the
// "Network" settings item when it does not exist yet.
void initializeModule(const std::string& version);

// The version text given to initializeModule (empty before).
const std::string& networkVersion();

}  // namespace Network
}  // namespace VNT
