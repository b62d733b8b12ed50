// The network side of a hosted game: serving it on a port, or joining a
// server with an empty game and reporting the outcome of the connection.
#pragma once

#include <atomic>
#include <iosfwd>
#include <memory>
#include <string>

namespace VNT {

class DataModel;

class NetworkGame {
public:
    // Starts the game's network server on the port (0: the system chooses)
    // and returns the bound port; gives every joining player a character as
    // the shipped game server does (a new one after it died). Call under the
    // data-model lock.
    static int serve(DataModel& game, int port);
    // Connects the game to the server as the automation identity. Prints
    // "connected HOST:PORT" to out once accepted, "connection failed CODE
    // REASON" when refused (failed() then answers true). Call under the
    // data-model lock.
    static std::shared_ptr<NetworkGame> join(DataModel& game, const std::string& host, int port, std::ostream& out);

    bool failed() const { return failedFlag.load(); }
    // True once the server has accepted the connection.
    bool accepted() const { return acceptedFlag.load(); }

private:
    std::atomic<bool> failedFlag{false};
    std::atomic<bool> acceptedFlag{false};
};

}  // namespace VNT
