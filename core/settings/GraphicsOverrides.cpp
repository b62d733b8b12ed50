/*
 * Keeps two process-wide values behind getters and setters, a lock-free atomic for the byte count
 * and a mutex-guarded string for the name, each set independently of the other.
 */
#include "core/settings/GraphicsOverrides.h"

#include <atomic>
#include <mutex>

namespace VNT {
namespace GraphicsOverrides {

namespace {

std::atomic<std::int64_t> memory{-1};

std::mutex& nameMutex() {
    static std::mutex m;
    return m;
}

std::string& nameValue() {
    static std::string name;
    return name;
}

}  // namespace

std::int64_t videoMemory() { return memory.load(std::memory_order_relaxed); }

// Negative counts collapse to -1, so -500 reads back as -1, while 0 is kept as a real override of
// zero bytes.
void setVideoMemory(std::int64_t bytes) { memory.store(bytes < 0 ? -1 : bytes, std::memory_order_relaxed); }

std::string cardName() {
    std::lock_guard<std::mutex> lock(nameMutex());
    return nameValue();
}

void setCardName(const std::string& name) {
    std::lock_guard<std::mutex> lock(nameMutex());
    nameValue() = name;
}

}  // namespace GraphicsOverrides
}  // namespace VNT
