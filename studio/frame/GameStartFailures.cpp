/*
 * Builds the messages for a game that lacks its script or cannot reach its server. A failed
 * connection is reported across threads: the signal handler stores the text under a mutex and
 * posts a message, and the receiving thread fetches the text with joinFailureText.
 */
#include "studio/frame/GameStartFailures.h"

#include "core/content/ContentProvider.h"
#include "core/reflection/SignalDescriptor.h"
#include "network/peers/Client.h"
#include "platform/window/Messaging.h"
#include "world/model/DataModel.h"

#include <filesystem>
#include <mutex>

namespace VNT {

namespace {

// The text of the last failed join; set on the network's thread, read on
// the UI thread.
std::mutex failureMutex;
// One text serves the whole process: a later failure replaces it, and it is empty before the
// first.
std::string failureText;

}  // namespace

std::string missingShippedScript(const std::string& name, const std::string& settingsFolder) {
    const std::string folder = ContentProvider::assetFolder();
    const std::string file = folder + "scripts/" + name + ".lua";
    std::error_code error;
    // The error_code form does not throw, so a path that cannot be examined counts as missing.
    if (std::filesystem::is_regular_file(file, error))
        return std::string();
    return "The game cannot start: its script " + file + " is missing. The content folder " + folder +
           " is the ContentFolder of " + settingsFolder +
           "/AppSettings.xml, or the system's shared one when that file names none; install the program's "
           "content there or name its folder in that file.";
}

void watchJoinFailure(DataModel& game, win::DWORD thread, win::UINT message) {
    DataModel::Lock lock(&game);
    Network::Client* client = game.ServiceProvider::create<Network::Client>();
    // Thread and message are captured by value because the handler runs long after this call has
    // returned.
    Network::Client::connectionFailedSignal().connect(
        client, [thread, message](std::string peer, int code, std::string) {
            {
                std::lock_guard<std::mutex> guard(failureMutex);
                failureText = "Could not join the game at " + peer + ": " + Network::Client::failureCause(code) + ".";
            }
            // Posted after the text is stored and the mutex released, so the receiver finds the
            // text ready.
            win::PostThreadMessage(thread, message, 0, 0);
        });
}

std::string joinFailureText() {
    std::lock_guard<std::mutex> guard(failureMutex);
    return failureText;
}

}  // namespace VNT
