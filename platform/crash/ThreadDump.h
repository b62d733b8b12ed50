// The other threads' part of a crash dump. The crashing thread asks each
// other thread in turn, with a reserved real-time signal sent to that
// thread alone, to write its registers and backtrace; the answer goes
// through a pipe the crashing thread drains into the dump, so a thread
// that answers late or stops half-way never writes into another thread's
// part. Each wait is bounded: a thread that does not answer costs a short
// timeout and is recorded as such; one that blocks the signal is recorded
// so without a wait.
#pragma once

namespace crash {

class DumpOut;

// The real-time signal reserved for these requests (SIGRTMAX - 4).
int threadDumpSignal();

// Sets the answering handler for the reserved signal, keeping the action
// that was there for removeThreadResponder. False when it cannot be set.
bool setThreadResponder();
bool isThreadResponderSet();
// Puts the answering handler back where another component replaced it.
bool resetThreadResponder();
void removeThreadResponder();

// From the crash handler of thread `self`: one section per other thread
// of the process, in the order of /proc/self/task.
void dumpOtherThreads(DumpOut& out, long self);

}  // namespace crash
