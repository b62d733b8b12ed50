// The process's crash handler: on SIGSEGV, SIGBUS, SIGILL, SIGFPE or
// SIGABRT it writes a dump file and lets the process die of the signal as
// it would have. The handler runs on an alternate stack (a stack overflow
// can still be reported): install gives the installing thread one, and
// every other thread makes its own (ThreadSignalStack.h). It uses
// async-signal-safe calls only: no allocation, no locks, no message box.
// Everything it needs (the dump path) is prepared when it is installed.
//
// The other threads' stacks: the crashing thread asks every other thread
// in turn with the real-time signal reservedSignal() (SIGRTMAX - 4; nothing
// else in the process may use it) sent to that thread alone. Its handler
// writes the thread's registers at the interrupted point and its backtrace
// through a pipe the crashing thread copies into the dump. A thread has
// 250 ms to start its answer and 2 s to finish it, all of them together
// 8 s; one that does not (it is stuck, or suspended) is recorded as such
// and the dump goes on. A thread whose signal mask blocks the signal (as
// some libraries' worker threads block every signal) is recorded as not
// answering at once, without the wait. A second thread that crashes while the
// dump is written waits (answering when asked) until the first ends the
// process.
//
// Dump format (text, one item per line):
//   VANTOR CRASH DUMP 1
//   signal <number> code <si_code> address 0x<fault address> pid <pid> thread <tid>
//   registers                          (x86-64 and AArch64; "registers none" elsewhere)
//   <name> 0x<16 hexadecimal digits>   (one line per register)
//   backtrace                          (the crashing thread, innermost first)
//   <return address lines as the C library prints them>
//   threads <thread id> ...            (every thread of the process)
//   then, for every other thread in the order of that list, one of:
//     thread <tid>                     (its section follows:)
//     registers                        (as above, where the thread was interrupted)
//     <name> 0x<16 hexadecimal digits>
//     backtrace                        (innermost first: the answering handler's
//     <return address lines>            frames, then the interrupted code's)
//   or, after "thread <tid>" and what it wrote, "thread <tid> not finished"
//   (it took the request but did not end its answer in time);
//   or one line "thread <tid> not answering" (it never took the request),
//   "thread <tid> gone" (it ended before it was asked) or
//   "thread <tid> not asked" (no time or no pipe was left for it);
//   maps                               (the process's memory map, verbatim)
//   <the lines of /proc/self/maps>
//   end
#pragma once

#include <cstddef>

namespace crash {

// Installs the handler for the five signals with the dump path `path`
// (folders along it are made in the handler). False when the path is too
// long or an alternate stack or a handler cannot be set.
bool install(const char* path);
// Whether the handler is the installed action of every one of the signals.
bool isInstalled();
// Puts the handler back for every signal whose action another component
// replaced; true when it is in place afterwards.
bool reinstall();
// Restores the actions that were in place before install.
void uninstall();

// Writes a dump of the calling thread to the descriptor (no signal
// information and no other threads' sections: for tests and for a report
// asked for without a crash).
bool writeDump(int fd);

// The real-time signal the handler reserves for asking the other threads
// for their stacks.
int reservedSignal();

constexpr std::size_t kLongestPath = 4095;

}  // namespace crash
