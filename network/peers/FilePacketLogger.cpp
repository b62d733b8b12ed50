/*
 * Appends packet log lines to a CSV file beside the main log. The constructor settles the path and
 * opens the file, OnAttach writes the header, and WriteLog adds the lines. When the file could not
 * be opened the logger can still be attached, but it writes nothing.
 */
#include "network/peers/FilePacketLogger.h"

#include "core/ILogProvider.h"
#include "core/Log.h"
#include "core/StandardOut.h"
#include "network/replication/WireFormat.h"
#include "transport/net/TransportClock.h"

namespace VNT {
namespace Network {

namespace {

std::string mainLogPath() {
    // Without a provider or a log the path is empty, and the file lands in the working directory.
    ILogProvider* provider = StandardOut::getLogProvider();
    Log* log = provider ? provider->provideLog() : nullptr;
    return log ? log->getPath() : std::string();
}

}  // namespace

std::string FilePacketLogger::folderOf(const std::string& logPath) {
    // "/logs/main.txt" gives "/logs/", ready for a file name to be added.
    const std::size_t slash = logPath.rfind('/');
    return slash == std::string::npos ? std::string() : logPath.substr(0, slash + 1);
}

FilePacketLogger::FilePacketLogger() {
    char name[32];
    // The clock is narrowed to a signed 32-bit number, so the name can hold a minus sign; the
    // longest, with -2147483648, takes 24 characters and fits the buffer.
    std::snprintf(name, sizeof name, "PacketLog%i.csv", int(std::int32_t(ClockMs())));
    path = folderOf(mainLogPath()) + name;
    file = std::fopen(path.c_str(), "w");
    if (file)
        StandardOut::singleton()->print(MessageType::Info, "Logging packets to %s", path.c_str());
    else
        StandardOut::singleton()->print(MessageType::Warning, "Failed to create log file %s", path.c_str());
}

FilePacketLogger::~FilePacketLogger() {
    std::lock_guard<std::mutex> guard(lock);
    if (file)
        std::fclose(file);
    file = nullptr;
}

void FilePacketLogger::OnAttach(TransportPeerInterface* peer) {
    PacketLogger::OnAttach(peer);
    WriteHeader();
}

void FilePacketLogger::WriteLog(const char* text) {
    std::lock_guard<std::mutex> guard(lock);
    if (!file || !text)
        return;
    std::fputs(text, file);
    std::fputs("\n", file);
}

const char* FilePacketLogger::UserIDTOString(std::uint8_t id) {
    const char* name = id >= FirstEngineMessageId ? WireFormat::messageName(id) : nullptr;
    return name ? name : "Unknown";
}

}  // namespace Network
}  // namespace VNT
