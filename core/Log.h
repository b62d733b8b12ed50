// A log file of one thread: a first line naming the log, one flushed line
// per entry, and a last "End Log" line.
#pragma once

#include <cstdint>
#include <fstream>
#include <iosfwd>
#include <string>

namespace VNT {

class Log {
public:
    enum Level { Info = 0, Warning = 1, Error = 2 };

    // Creates or truncates the file and writes the first line. A file that
    // cannot be opened leaves a failed stream: entries are then lost.
    Log(const std::string& path, const std::string& name);
    // Writes the last line and closes the file.
    virtual ~Log();

    // One line: the local time, the ten-character field of the level
    // (nothing for a level outside 0 to 2) and the text; flushed at once.
    void writeEntry(int level, const std::string& text);

    // The local time "%02u:%02u:%02u.%03u ", preceded by the date
    // "%02u.%02u.%u " when asked; flushed.
    static void writeTimestamp(std::ostream& stream, bool withDate);

    const std::string& getName() const { return name; }
    const std::string& getPath() const { return path; }
    // 0 when opened; the log managers file a closed log of severity 2 as an
    // error log.
    std::int32_t getSeverity() const { return severity; }
    void setSeverity(std::int32_t value) { severity = value; }

    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

private:
    std::string name;
    std::int32_t severity = 0;
    std::string path;
    std::ofstream stream;
};

}  // namespace VNT
