/*
 * Writes a text log and keeps one common log for the process. The first Log constructed while none
 * is registered becomes the common one, common() creates one on log.txt when needed, and the
 * destructor unregisters it. If the file cannot be opened, logFile stays null and section,
 * println, print and printf do nothing.
 */
#include "V3D/Log.h"

#include "V3D/System.h"

#include <cstdarg>
#include <ctime>
#include <mutex>

namespace V3D {

namespace {

// Recursive because common() holds the lock while the constructor it calls takes it again; a plain
// mutex would deadlock there.
std::recursive_mutex& commonLock() {
    static std::recursive_mutex lock;
    return lock;
}

Log* commonLog = nullptr;

}  // namespace

Log::Log(const std::string& filename) : filename(filename) {
    logFile = std::fopen(filename.c_str(), "w");
    if (logFile != nullptr) {
        // Unbuffered, so text written just before a crash is not lost in a stdio buffer.
        std::setvbuf(logFile, nullptr, _IONBF, 0);
        std::fputs("Application Log\n", logFile);
        const std::time_t now = std::time(nullptr);
        char when[64];
        const char* text = ctime_r(&now, when);
        // The text from ctime_r already ends in a newline, so the header is followed by a blank
        // line.
        std::fprintf(logFile, "Start: %s\n", text != nullptr ? text : "\n");
    }
    std::lock_guard<std::recursive_mutex> hold(commonLock());
    if (commonLog == nullptr)
        commonLog = this;
}

Log::~Log() {
    // Written before the file is closed; both calls cope with a null logFile.
    section("Shutdown");
    println("Closing log file");
    {
        std::lock_guard<std::recursive_mutex> hold(commonLock());
        if (commonLog == this)
            commonLog = nullptr;
    }
    if (logFile != nullptr)
        std::fclose(logFile);
}

Log* Log::common() {
    std::lock_guard<std::recursive_mutex> hold(commonLock());
    if (commonLog == nullptr)
        new Log("log.txt");  // registers itself as the common log
    return commonLog;
}

std::string Log::commonFileName() { return common()->filename; }

void Log::section(const std::string& title) {
    if (logFile == nullptr)
        return;
    std::fputs("_____________________________________________________\n", logFile);
    std::fprintf(logFile, "\n    ###    %s    ###\n\n", title.c_str());
}

// Writes only when the clock fails. Callers must have checked logFile first.
void Log::noteTime() {
    if (std::time(nullptr) == static_cast<std::time_t>(-1))
        std::fputs("[Error getting time]\n", logFile);
}

void Log::println(const std::string& text) {
    if (logFile == nullptr)
        return;
    noteTime();
    std::fwrite(text.data(), 1, text.size(), logFile);
    std::fputc('\n', logFile);
}

void Log::print(const std::string& text) {
    if (logFile == nullptr)
        return;
    noteTime();
    std::fwrite(text.data(), 1, text.size(), logFile);
}

void Log::printf(const char* fmt, ...) {
    if (logFile == nullptr)
        return;
    va_list args;
    va_start(args, fmt);
    const std::string text = vformatAndEnd(fmt, args);
    noteTime();
    std::fwrite(text.data(), 1, text.size(), logFile);
}

}  // namespace V3D
