// The amount of local video memory, for the render settings, statistics and
// the machine-capability record.
#pragma once

#include <cstdint>

namespace VNT {

// Where the figure came from.
enum class VideoMemorySource { Override, Renderer, DriverMemoryInfo, Adapter, Unknown };

// Bytes of video memory, computed once per process: the override when one
// is set, else the GLX renderer query (no context needed), else the current
// context's memory-info extension, else the adapter's sysfs figure, else 0
// (unknown).
std::int64_t queryVideoMemory();
// The same saturated to a 32-bit count, for callers that compare as int.
int queryVideoMemory32();
VideoMemorySource videoMemorySource();
const char* videoMemorySourceName(VideoMemorySource source);

// Sets (bytes >= 0) or clears (-1) the override, the one the diagnostics
// settings show as "VideoMemoryOverride".
void setVideoMemoryOverride(std::int64_t bytes);

}  // namespace VNT
