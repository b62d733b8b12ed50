// The base of the application's crash reporter: it installs the process's
// crash handler (platform/crash) for a dump file named after the reporter's
// base name and version, keeps the handler in place when another component
// replaced it, and writes dumps on request. The question whether to send a
// report is never asked at the crash: a signal handler can show nothing
// safely. The next start asks (see ErrorUploader).
#pragma once

#include <cstdint>
#include <string>

namespace VNT {

class CrashReporter {
public:
    // Flags: 4 writes a dump; 8 is silent (never asks).
    static constexpr std::uint32_t kWriteDump = 4;
    static constexpr std::uint32_t kSilent = 8;
    // Capacities of the text fields with their terminators; longer texts
    // are cut.
    static constexpr std::size_t kNameCapacity = 128;
    static constexpr std::size_t kVersionCapacity = 128;
    static constexpr std::size_t kFolderCapacity = 1732;

    CrashReporter(std::uint32_t flags, const std::string& applicationName, const std::string& version,
                  const std::string& folder);
    // Takes the handler away when this reporter installed it.
    virtual ~CrashReporter();
    CrashReporter(const CrashReporter&) = delete;
    CrashReporter& operator=(const CrashReporter&) = delete;

    // Installs the crash handler for dumpPath (nothing to install when the
    // reporter writes no dumps), then keeps it in place.
    bool install();
    // Puts the handler back when another component replaced it; false when
    // it is not in place afterwards.
    bool lockExceptionFilter();
    // Writes a dump of the calling thread now: 1 when it was written (or no
    // dump is wanted), 0 when the file could not be made or written.
    int writeDump();

    // The dump file: the folder, a '/', then "<name> <version>" with every
    // ':' turned into '.', then ".dmp".
    std::string dumpPath() const;
    static std::string dumpFileName(const std::string& name, const std::string& version);

    std::uint32_t getFlags() const { return flags; }
    const char* getApplicationName() const { return applicationName; }
    const char* getVersion() const { return version; }

private:
    std::uint32_t flags;
    char applicationName[kNameCapacity];
    char version[kVersionCapacity];
    char folder[kFolderCapacity];
    bool installedHandler = false;
};

}  // namespace VNT
