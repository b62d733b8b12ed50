// The record ring of one buffered device: a fixed capacity, the oldest
// records kept when it fills, and a flag that remembers the loss until the
// next read reports it.
#pragma once

#include "platform/input/DirectInput.h"

#include <cstddef>
#include <vector>

namespace win {

class DeviceRing {
public:
    explicit DeviceRing(std::size_t capacity = kDefaultBufferSize) { resize(capacity); }

    // Empties the ring with the new capacity (at least 1).
    void resize(std::size_t capacity);
    std::size_t capacity() const { return slots_.size(); }
    std::size_t size() const { return count_; }

    // Stamps the record with the next sequence number (counted across all
    // the process's devices); a full ring drops it and sets the overflow
    // flag.
    void push(DIDEVICEOBJECTDATA record);
    // Copies up to max records, oldest first, into out; removes them unless
    // peek. Answers how many.
    std::size_t read(DIDEVICEOBJECTDATA* out, std::size_t max, bool peek);
    // Whether records were lost since the last call; clears the flag.
    bool takeOverflow();
    void clear();

private:
    std::vector<DIDEVICEOBJECTDATA> slots_;
    std::size_t head_ = 0;
    std::size_t count_ = 0;
    bool overflow_ = false;
};

}  // namespace win
