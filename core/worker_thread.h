// The entry function of every engine thread, thread names, and the engine's
// background worker: a named thread that calls a work function while it
// reports more work, sleeps until woken when it reports none, and stops
// through a flag shared between owner and thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace VNT {

// Gives the calling thread its name and priority, runs body, restores the
// priority, and prints a std::exception escaping any of it as the error
// "Crashed via C++ exception in thread_function: <text>".
void thread_function(const std::function<void()>& body, const std::string& name, int priority);

// The calling thread's engine name (also given to the system's thread name).
void setThreadName(const std::string& name);
// The calling thread's engine name, or "vnt_thread" when it has none.
std::string getThreadName();

class worker_thread {
public:
    enum work_result { done = 0, more = 1 };
    typedef std::function<work_result()> work_function;

    // Starts the thread at priority below normal; its first round of work
    // begins at once.
    worker_thread(const work_function& work, const std::string& name);
    // Sets the stop flag and wakes the thread, then lets it end on its own.
    ~worker_thread();

    // Asks for one more round of work. A wake that arrives while a round is
    // running is remembered and starts the next round.
    void wake();
    // Sets the stop flag, wakes the thread and waits until it has ended. A
    // round that is running finishes first.
    void join();

    // A thread entry that runs thread_function(body, name, priority).
    static std::function<void()> wrapThreadFunction(const std::function<void()>& body, const std::string& name,
                                                    int priority);

    worker_thread(const worker_thread&) = delete;
    worker_thread& operator=(const worker_thread&) = delete;

    struct data;

private:
    static void run(std::shared_ptr<data> d, work_function work);
    void stop();

    std::shared_ptr<data> d;
    std::thread thread;
};

}  // namespace VNT
