// Moving notices of parts: a part that starts to move stops aggregating and
// counts down 30 manager ticks before it may aggregate again.
#pragma once

#include "physics/CreationSerial.h"

#include <cstdint>
#include <set>

namespace VNT {

class IMovingManager;

class IMoving {
public:
    virtual ~IMoving();
    virtual void setCanAggregate(bool value) = 0;
    // Whether the part's Touched signal has listeners.
    virtual bool hasTouchedListeners() const = 0;

    void touch();
    void setManager(IMovingManager* manager);
    // Orders the manager's set, so that parts settle in the order they were made.
    std::uint64_t getSerial() const { return serial.get(); }

    IMovingManager* manager = nullptr;
    std::int32_t countdown = 0;

private:
    CreationSerial serial;
};

class IMovingManager {
public:
    void tick();

    std::set<IMoving*, SerialOrder> moving;

private:
    friend class IMoving;
    std::set<IMoving*, SerialOrder>::iterator cursor = moving.end();
    void leave(IMoving* m);
};

}  // namespace VNT
