// An object that travels the world's chain of stages and remembers the
// stage in which it currently sits.
#pragma once

#include "physics/CreationSerial.h"
#include "physics/stages/IStage.h"

#include <cstdint>

namespace VNT {

class Kernel;

class IPipelined {
public:
    virtual ~IPipelined() = default;
    virtual void putInStage(IStage* s) { stage = s; }
    // Moves one stage up.
    virtual void removeFromStage();

    IStage* getStage() const { return stage; }
    // The current stage's type, or -1 when in no stage.
    int getStageType() const { return stage ? stage->getStageType() : -1; }
    void clearStage() { stage = nullptr; }
    void moveUp();
    IStage* findStage(int stageType) const;
    Kernel* getKernel() const;
    // Orders the stages' sets of primitives, edges and clumps.
    std::uint64_t getSerial() const { return serial.get(); }

protected:
    IStage* stage = nullptr;

private:
    CreationSerial serial;
};

}  // namespace VNT
