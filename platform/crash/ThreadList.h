// The threads of this process, read from /proc/self/task with the raw
// directory call and plain reads, so a signal handler can walk them and
// look at them without allocating.
#pragma once

namespace crash {

// Calls `visit(tid, data)` for every thread, in the directory's order.
void forEachThread(void (*visit)(long tid, void* data), void* data);

// Whether thread `tid` has `signal` in its blocked mask ("SigBlk" in its
// status file); false when that cannot be read.
bool threadBlocksSignal(long tid, int signal);

}  // namespace crash
