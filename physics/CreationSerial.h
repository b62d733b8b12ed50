// A number an object of the physics receives when it is made: unique in the
// process and increasing with every object made. Sets and choices that must
// not depend on where objects lie in memory order them by it, so that a
// scene gives the same result wherever its objects land.
#pragma once

#include <cstdint>

namespace VNT {

class CreationSerial {
public:
    CreationSerial() : value(next()) {}
    // A copy is a new object, with a serial of its own.
    CreationSerial(const CreationSerial&) : value(next()) {}
    CreationSerial& operator=(const CreationSerial&) { return *this; }

    std::uint64_t get() const { return value; }

private:
    static std::uint64_t next();

    std::uint64_t value;
};

// The order of ordered sets of objects that answer getSerial(): by creation.
struct SerialOrder {
    template <class T>
    bool operator()(const T* a, const T* b) const {
        return a->getSerial() < b->getSerial();
    }
};

}  // namespace VNT
