// Where standard output finds the log of the calling thread. The
// application's main log manager implements it.
#pragma once

namespace VNT {

class Log;

class ILogProvider {
public:
    // The calling thread's log, or none.
    virtual Log* provideLog() = 0;

protected:
    ~ILogProvider() = default;
};

}  // namespace VNT
