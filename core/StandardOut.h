// The one sink of the engine's messages. Every message reaches the
// listeners (the studio's output view, for one); info, warning and error
// messages also go to the log of the printing thread.
#pragma once

#include "core/Notifier.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace VNT {

class ILogProvider;

enum class MessageType : int { Output = 0, Info = 1, Warning = 2, Error = 3 };

struct StandardOutMessage {
    MessageType type;
    std::string message;
    std::int64_t time;  // seconds since 1970-01-01, UTC
};

class StandardOut : public Notifier<StandardOut, StandardOutMessage>, public std::enable_shared_from_this<StandardOut> {
public:
    // The process's standard output, made on first use.
    static std::shared_ptr<StandardOut> singleton();

    // The log provider is set by the application once its logs exist;
    // null means no log writing.
    static void setLogProvider(ILogProvider* provider);
    static ILogProvider* getLogProvider();

    void print(MessageType type, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // Prints the exception's text literally.
    void printException(MessageType type, const std::exception& e);
    // Calls f; a std::exception from it is printed with the type and, when
    // rethrow is true, thrown on.
    void callPrintingExceptions(const std::function<void()>& f, MessageType type, bool rethrow);

    // Listeners join and leave under the notification lock, so that other
    // threads may print meanwhile.
    void addListener(ListenerType* listener);
    void removeListener(ListenerType* listener);

private:
    void deliverText(MessageType type, const std::string& text);

    std::recursive_mutex mutex;
    std::atomic<bool> listening{false};
};

}  // namespace VNT
