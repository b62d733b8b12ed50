// Plain text log file. The first log made becomes the common log of the
// process, where the library's failure reports go.
#pragma once

#include <cstdio>
#include <string>

namespace V3D {

class Log {
public:
    // Opens (replacing) the file; a file that cannot be opened makes every
    // write a no-op.
    explicit Log(const std::string& filename);
    virtual ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    // The common log; made on "log.txt" in the current folder when there is
    // none yet.
    static Log* common();
    static std::string commonFileName();

    void section(const std::string& title);
    void println(const std::string& text);
    void print(const std::string& text);
    void printf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

    const std::string& getFilename() const { return filename; }

private:
    void noteTime();

    std::FILE* logFile = nullptr;
    std::string filename;
};

}  // namespace V3D
