// The host a benchmark's figures come from, printed before them so that
// figures from different processors or floating-point modes are never read
// as one series.
#pragma once

#include <string>

namespace bench {

// `host cpu="MODEL" ftz=on|off`: the processor's model name (from the
// processor itself; "unknown" where it cannot say) and whether the calling
// thread flushes denormal float results to zero, as a fresh thread of this
// process does (a preload may have set it). The physics kernel sets that
// mode for its own work whatever the line says.
std::string hostLine();

}  // namespace bench
