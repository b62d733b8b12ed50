#include "platform/input/DeviceRing.h"

#include <algorithm>
#include <atomic>

namespace win {

void DeviceRing::resize(std::size_t capacity) {
    slots_.assign(std::max<std::size_t>(capacity, 1), DIDEVICEOBJECTDATA{});
    head_ = 0;
    count_ = 0;
    overflow_ = false;
}

namespace {

// One count for every device of the process, so that records of two
// devices (a click, then a key) can be put back in the order they came.
std::atomic<DWORD> gSequence{0};

}  // namespace

void DeviceRing::push(DIDEVICEOBJECTDATA record) {
    record.dwSequence = ++gSequence;
    if (count_ == slots_.size()) {
        overflow_ = true;
        return;
    }
    slots_[(head_ + count_) % slots_.size()] = record;
    ++count_;
}

std::size_t DeviceRing::read(DIDEVICEOBJECTDATA* out, std::size_t max, bool peek) {
    const std::size_t n = std::min(max, count_);
    for (std::size_t i = 0; i < n; ++i)
        if (out)
            out[i] = slots_[(head_ + i) % slots_.size()];
    if (!peek) {
        head_ = (head_ + n) % slots_.size();
        count_ -= n;
    }
    return n;
}

bool DeviceRing::takeOverflow() {
    const bool lost = overflow_;
    overflow_ = false;
    return lost;
}

void DeviceRing::clear() {
    head_ = 0;
    count_ = 0;
    overflow_ = false;
}

}  // namespace win
