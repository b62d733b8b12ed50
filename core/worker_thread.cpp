/*
 * Runs a work function on a background thread that may outlive its owner. The constructor starts
 * thread_function, which sets the name and priority and then enters run; run repeats the work
 * while it answers more and otherwise sleeps on the condition. Owner and thread share one data
 * record, whose mutex guards the stop flag and the wake count. Because both hold it through a
 * shared_ptr, the destructor can detach the thread and the loop still has valid state. Call join
 * first when something the work function uses is about to be destroyed.
 */
#include "core/worker_thread.h"

#include "core/StandardOut.h"
#include "platform/crash/ThreadSignalStack.h"
#include "platform/win/Threads.h"

#include <condition_variable>
#include <mutex>

namespace VNT {

struct worker_thread::data {
    std::mutex mutex;
    std::condition_variable condition;
    bool stopped = false;
    // Wakes not yet answered by a round of work.
    unsigned pendingWakes = 0;
};

namespace {

thread_local std::unique_ptr<std::string> threadName;

// What calling an empty work function throws.
struct empty_function_call : std::bad_function_call {
    const char* what() const noexcept override { return "call to empty boost::function"; }
};

}  // namespace

void setThreadName(const std::string& name) {
    threadName.reset(new std::string(name));
    win::SetCurrentThreadDescription(name.c_str());
}

std::string getThreadName() { return threadName ? *threadName : std::string("vnt_thread"); }

void thread_function(const std::function<void()>& body, const std::string& name, int priority) {
    // A stack overflow in the body still leaves a crash dump.
    const crash::ThreadSignalStack signalStack;
    try {
        setThreadName(name);
        struct PriorityScope {
            int old;
            // Remembers whether the change succeeded, so that the destructor undoes only a change
            // that was made.
            bool set;
            explicit PriorityScope(int priority)
                : old(win::GetCurrentThreadPriority()), set(win::SetCurrentThreadPriority(priority)) {}
            // Runs during unwinding too, so the old priority is back before the handler below
            // prints the error.
            ~PriorityScope() {
                if (set)
                    win::SetCurrentThreadPriority(old);
            }
        } priorityScope(priority);
        body();
    } catch (const std::exception& e) {
        StandardOut::singleton()->print(MessageType::Error, "Crashed via C++ exception in thread_function: %s",
                                        e.what());
    }
}

std::function<void()> worker_thread::wrapThreadFunction(const std::function<void()>& body, const std::string& name,
                                                        int priority) {
    return [body, name, priority] { thread_function(body, name, priority); };
}

worker_thread::worker_thread(const work_function& work, const std::string& name) : d(std::make_shared<data>()) {
    std::shared_ptr<data> shared = d;
    thread =
        std::thread(wrapThreadFunction([shared, work] { run(shared, work); }, name, win::THREAD_PRIORITY_BELOW_NORMAL));
}

worker_thread::~worker_thread() {
    stop();
    if (thread.joinable())
        thread.detach();
}

void worker_thread::wake() {
    std::lock_guard<std::mutex> lock(d->mutex);
    ++d->pendingWakes;
    d->condition.notify_one();
}

void worker_thread::join() {
    stop();
    // A thread cannot join itself, so a call from inside the work function only asks for the stop
    // and returns.
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id())
        thread.join();
}

void worker_thread::stop() {
    // Setting the flag under the mutex keeps it from falling between the thread's check and its
    // going to sleep, where the notification would be lost.
    std::lock_guard<std::mutex> lock(d->mutex);
    d->stopped = true;
    d->condition.notify_one();
}

void worker_thread::run(std::shared_ptr<data> d, work_function work) {
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(d->mutex);
            if (d->stopped)
                break;
        }
        // An empty work function ends the thread: the exception travels up to thread_function,
        // which prints it.
        if (!work)
            throw empty_function_call();
        if (work() == more)
            continue;
        // Wait only when no wake arrived during the round and no stop was
        // asked for; every wake seen here is answered by the next round.
        std::unique_lock<std::mutex> lock(d->mutex);
        d->condition.wait(lock, [&] { return d->stopped || d->pendingWakes > 0; });
        // Clears the whole count at once, so three wakes during one round lead to one further
        // round, not three.
        d->pendingWakes = 0;
    }
}

}  // namespace VNT
