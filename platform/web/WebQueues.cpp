/*
 * Bounded first-in, first-out storage for page calls and for scripts. The bridge queue only stores
 * calls until its owner pops them, while the script queue drives itself: submitting to an idle
 * queue starts the runner, and each reported end answers the front item and starts the next.
 * Neither takes a lock.
 */
#include "platform/web/WebQueues.h"

namespace web {

bool BridgeQueue::push(BridgeCall call) {
    if (calls_.size() >= limit_)
        return false;
    calls_.push_back(std::move(call));
    return true;
}

bool BridgeQueue::pop(BridgeCall* out) {
    if (calls_.empty())
        return false;
    *out = std::move(calls_.front());
    calls_.pop_front();
    return true;
}

void ScriptQueue::submit(std::string script, ScriptDone done) {
    if (items_.size() >= limit_) {
        if (done)
            done(false, "the page's script queue is full");
        return;
    }
    items_.push_back({std::move(script), std::move(done)});
    if (!running_)
        startNext();
}

void ScriptQueue::finished(bool ok, const std::string& result) {
    if (!running_ || items_.empty())
        return;
    // The item is taken out and running_ cleared before the callback, so a submit from inside it
    // can start the next script.
    Item item = std::move(items_.front());
    items_.pop_front();
    running_ = false;
    if (item.done)
        item.done(ok, result);
    // The callback may have queued more (and started it).
    if (!running_ && !items_.empty())
        startNext();
}

void ScriptQueue::abandon(const std::string& why) {
    // Swapped out first, so scripts submitted by these callbacks land in the emptied queue, not in
    // the list being walked.
    std::deque<Item> items;
    items.swap(items_);
    running_ = false;
    for (Item& item : items)
        if (item.done)
            item.done(false, why);
}

void ScriptQueue::startNext() {
    running_ = true;
    // The runner may answer at once (a screen without views).
    runner_(items_.front().script);
}

}  // namespace web
