// What a game started from the command line (vantor --server, --join,
// --play) tells the player when it cannot start or cannot join: a message
// box naming the cause, as the program ends with status 1.
#pragma once

#include "platform/window/WinTypes.h"

#include <memory>
#include <string>

namespace VNT {

class DataModel;

// Why the shipped script NAME ("join") cannot be run: the content folder
// holds no scripts/NAME.lua (the folder and the setting that chose it are
// named); empty when the script is there.
std::string missingShippedScript(const std::string& name, const std::string& settingsFolder);

// From now on a failed connection of the game's network client (made when
// missing) posts `message` to the thread `thread`; joinFailureText then
// names the server and why it could not be joined.
void watchJoinFailure(DataModel& game, win::DWORD thread, win::UINT message);
std::string joinFailureText();

}  // namespace VNT
