/*
 * Turns a formatted message or a caught exception into one text and delivers it in two steps:
 * first to the log that the installed provider returns, then to the listeners. Both ways of
 * printing meet in deliverText. The provider pointer and the listening flag are atomics read
 * without a lock, while the recursive mutex covers joining, leaving and notifying.
 */
#include "core/StandardOut.h"

#include "core/ILogProvider.h"
#include "core/Log.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <vector>

namespace VNT {

namespace {

std::atomic<ILogProvider*> logProvider{nullptr};

std::string vformat(const char* format, va_list args) {
    va_list copy;
    // The first vsnprintf uses up the list it is given, so it gets the copy and args stays fresh
    // for the second pass.
    va_copy(copy, args);
    char buffer[512];
    int n = std::vsnprintf(buffer, sizeof buffer, format, copy);
    va_end(copy);
    if (n < 0)
        return std::string();
    // n leaves out the terminating zero: 511 characters fit the buffer of 512, while 512
    // characters take the vector of 513.
    if (static_cast<std::size_t>(n) < sizeof buffer)
        return std::string(buffer, static_cast<std::size_t>(n));
    std::vector<char> big(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), format, args);
    return std::string(big.data(), static_cast<std::size_t>(n));
}

}  // namespace

std::shared_ptr<StandardOut> StandardOut::singleton() {
    // Kept until the process ends: detached worker threads and objects
    // destroyed at exit may still print.
    static std::shared_ptr<StandardOut>* instance = new std::shared_ptr<StandardOut>(std::make_shared<StandardOut>());
    return *instance;
}

void StandardOut::setLogProvider(ILogProvider* provider) { logProvider.store(provider); }

ILogProvider* StandardOut::getLogProvider() { return logProvider.load(); }

void StandardOut::print(MessageType type, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = vformat(format, args);
    va_end(args);
    deliverText(type, text);
}

void StandardOut::printException(MessageType type, const std::exception& e) { deliverText(type, e.what()); }

void StandardOut::callPrintingExceptions(const std::function<void()>& f, MessageType type, bool rethrow) {
    // A thrown object that is not a std::exception passes through unprinted, whatever rethrow
    // says.
    try {
        f();
    } catch (const std::exception& e) {
        printException(type, e);
        if (rethrow)
            throw;
    }
}

void StandardOut::addListener(ListenerType* listener) {
    std::lock_guard<std::recursive_mutex> lock(mutex);
    Notifier::addListener(listener);
    // Set under the lock together with the list, so that deliverText can skip the lock when nobody
    // listens.
    listening = hasListeners();
}

void StandardOut::removeListener(ListenerType* listener) {
    std::lock_guard<std::recursive_mutex> lock(mutex);
    Notifier::removeListener(listener);
    listening = hasListeners();
}

void StandardOut::deliverText(MessageType type, const std::string& text) {
    // Stays -1 for Output, which therefore reaches the listeners but no log.
    int level = -1;
    switch (type) {
    case MessageType::Info: level = Log::Info; break;
    case MessageType::Warning: level = Log::Warning; break;
    case MessageType::Error: level = Log::Error; break;
    default: break;
    }
    if (level >= 0) {
        if (ILogProvider* provider = logProvider.load()) {
            if (Log* log = provider->provideLog())
                log->writeEntry(level, text);
        }
    }
    if (!listening)
        return;
    std::lock_guard<std::recursive_mutex> lock(mutex);
    // Asked again under the lock, because the last listener may have left since the flag was read.
    if (!hasListeners())
        return;
    notify(StandardOutMessage{type, text, static_cast<std::int64_t>(std::time(nullptr))});
}

}  // namespace VNT
