// Keeps a data model's modified state across work the program does for its
// own views: the services and panels it makes on demand to draw a place or
// show its statistics are no edit of the place.
#pragma once

#include "core/IDataState.h"

namespace VNT {

class KeepDirtyFlag {
public:
    explicit KeepDirtyFlag(IDataState* state) : state(state), was(state && state->isDirty()) {}
    ~KeepDirtyFlag() {
        if (state)
            state->setDirty(was);
    }
    KeepDirtyFlag(const KeepDirtyFlag&) = delete;
    KeepDirtyFlag& operator=(const KeepDirtyFlag&) = delete;

private:
    IDataState* state;
    bool was;
};

}  // namespace VNT
