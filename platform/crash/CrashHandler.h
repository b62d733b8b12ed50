// The process's crash handler: on SIGSEGV, SIGBUS, SIGILL, SIGFPE or
// SIGABRT it writes a dump file and lets the process die of the signal as
// it would have. The handler runs on an alternate stack (a stack overflow
// can still be reported) and uses async-signal-safe calls only: no
// allocation, no locks, no message box. Everything it needs (the dump path)
// is prepared when it is installed.
//
// Dump format (text, one item per line):
//   VANTOR CRASH DUMP 1
//   signal <number> code <si_code> address 0x<fault address> pid <pid> thread <tid>
//   registers                          (x86-64 and AArch64; "registers none" elsewhere)
//   <name> 0x<16 hexadecimal digits>   (one line per register)
//   backtrace                          (the crashing thread, innermost first)
//   <return address lines as the C library prints them>
//   threads <thread id> ...            (every thread of the process)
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
// information: for tests and for a report asked for without a crash).
bool writeDump(int fd);

constexpr std::size_t kLongestPath = 4095;

}  // namespace crash
