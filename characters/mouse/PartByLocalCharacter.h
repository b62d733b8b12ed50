// The pick filter of the pointer that looks past the local player's own
// character: its parts are passed through, every other part is accepted.
#pragma once

#include "physics/collision/HitTestFilter.h"

namespace VNT {

class Instance;

class PartByLocalCharacter : public HitTestFilter {
public:
    // The local character of the game that holds the context; without one
    // every part is accepted.
    explicit PartByLocalCharacter(const Instance* context);

    Result filterResult(const Primitive* p) const override;

private:
    const Instance* character;
};

}  // namespace VNT
