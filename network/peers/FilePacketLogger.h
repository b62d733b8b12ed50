// The packet logger of a network peer: one CSV line per datagram and per
// message, written to "PacketLog<clock ms>.csv" in the folder of the main
// log. Lines come from the transport's update thread and from the run
// thread; each is written whole under the logger's lock.
#pragma once

#include "transport/plugins/PacketLogger.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace VNT {
namespace Network {

class FilePacketLogger : public PacketLogger {
public:
    // Opens the file and prints where (or that it could not).
    FilePacketLogger();
    ~FilePacketLogger() override;

    // The base's attachment, then the header line.
    void OnAttach(TransportPeerInterface* peer) override;
    // The text and a newline; nothing when the file is not open.
    void WriteLog(const char* text) override;
    // Names of the engine's message ids; "Unknown" for any other.
    const char* UserIDTOString(std::uint8_t id) override;

    const std::string& getPath() const { return path; }
    bool isOpen() const { return file != nullptr; }

    // The folder of a log path, with its separator: the text up to and
    // including the last "/", empty without one.
    static std::string folderOf(const std::string& logPath);

private:
    std::string path;
    std::FILE* file = nullptr;
    std::mutex lock;
};

}  // namespace Network
}  // namespace VNT
