/*
 * Each line starts with a local timestamp built in one shared helper and is flushed as soon as it
 * is written, so entries already logged outlive a later crash of the process.
 */
#include "core/Log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <ostream>

namespace VNT {

Log::Log(const std::string& path, const std::string& name)
    : name(name), path(path), stream(path, std::ios::out | std::ios::trunc | std::ios::binary) {
    writeTimestamp(stream, true);
    stream << "Log \"" << name << "\"\n";
    stream.flush();
}

Log::~Log() {
    writeTimestamp(stream, true);
    stream << "End Log\n";
    stream.flush();
}

void Log::writeEntry(int level, const std::string& text) {
    // All three fields are ten characters wide, so the texts start in the same column whatever the
    // level.
    static const char* const fields[] = {"          ", " Warning: ", " Error:   "};
    writeTimestamp(stream, false);
    if (level >= 0 && level <= 2)
        stream << fields[level];
    stream << text << '\n';
    stream.flush();
}

void Log::writeTimestamp(std::ostream& stream, bool withDate) {
    using namespace std::chrono;
    const system_clock::time_point now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    // The part below a second, which time_t cannot hold: 1234567 ms since the epoch leaves 567.
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local;
    localtime_r(&seconds, &local);
    char text[48];
    int n = 0;
    if (withDate)
        n = std::snprintf(text, sizeof text, "%02u.%02u.%u ", unsigned(local.tm_mday), unsigned(local.tm_mon + 1),
                          unsigned(local.tm_year + 1900));
    // Continues at n, overwriting the date's terminator, or at 0 without a date; with a four-digit
    // year both parts take 11 + 13 = 24 characters.
    std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), "%02u:%02u:%02u.%03u ", unsigned(local.tm_hour),
                  unsigned(local.tm_min), unsigned(local.tm_sec), unsigned(millis));
    stream << text;
    stream.flush();
}

}  // namespace VNT
