// The two queues of a web view. Both keep order and both are bounded, so a
// page cannot grow the program's memory by flooding it.
//
// BridgeQueue: the page's window.external calls not yet answered. A call
// that finds the queue full is refused at once (the page's Promise is
// rejected) and never queued.
//
// ScriptQueue: scripts the program evaluates in the page (DOM access),
// one in flight at a time, the next started when the previous answered, so
// their effects happen in the order they were asked for.
#pragma once

#include "platform/web/BridgeMessage.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <string>

namespace web {

constexpr std::size_t kBridgeQueueLimit = 64;
constexpr std::size_t kScriptQueueLimit = 512;

class BridgeQueue {
public:
    explicit BridgeQueue(std::size_t limit = kBridgeQueueLimit) : limit_(limit) {}

    // False when the queue is full; the call is then not kept.
    bool push(BridgeCall call);
    // The oldest call; false when none waits.
    bool pop(BridgeCall* out);
    std::size_t size() const { return calls_.size(); }
    void clear() { calls_.clear(); }

private:
    std::size_t limit_;
    std::deque<BridgeCall> calls_;
};

// done(ok, result): result is the script's value as JSON text when ok, the
// error's message otherwise.
using ScriptDone = std::function<void(bool ok, const std::string& result)>;

class ScriptQueue {
public:
    // Starts one script; its end must be reported through finished().
    using Runner = std::function<void(const std::string& script)>;

    explicit ScriptQueue(Runner runner, std::size_t limit = kScriptQueueLimit)
        : runner_(std::move(runner)), limit_(limit) {}

    // Queues the script; when the queue is full, done reports an error at
    // once and nothing runs.
    void submit(std::string script, ScriptDone done);
    // The script in flight ended; runs the next one.
    void finished(bool ok, const std::string& result);
    // Every waiting script (and the one in flight) ends with this error;
    // for a page that went away.
    void abandon(const std::string& why);
    std::size_t waiting() const { return items_.size(); }
    bool running() const { return running_; }

private:
    struct Item {
        std::string script;
        ScriptDone done;
    };
    void startNext();

    Runner runner_;
    std::size_t limit_;
    std::deque<Item> items_;  // the front is in flight while running_
    bool running_ = false;
};

}  // namespace web
