// The threads of this process, read from /proc/self/task with the raw
// directory call, so a signal handler can walk them without allocating.
#pragma once

namespace crash {

// Calls `visit(tid, data)` for every thread, in the directory's order.
void forEachThread(void (*visit)(long tid, void* data), void* data);

}  // namespace crash
