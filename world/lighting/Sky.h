// The sky box of a world: six images, whether the sun and the moon are
// drawn and how many stars. It lives under the Lighting service, which
// announces its changes to the views.
#pragma once

#include "core/content/ContentId.h"
#include "core/DescribedCreatable.h"
#include "core/Instance.h"

#include <cstdint>

namespace VNT {

extern const char sSky[];

class Sky : public DescribedCreatable<Sky, Instance, sSky> {
public:
    // Declares the class, its reflected members and its creator; called by
    // the library's registration.
    static void registerClass();

    Sky();

    // Reflected directly: writing stores a different value and raises the
    // change.
    TextureId skyboxUp;
    TextureId skyboxLf;
    TextureId skyboxRt;
    TextureId skyboxBk;
    TextureId skyboxFt;
    TextureId skyboxDn;
    bool celestialBodiesShown = true;
    std::int32_t starCount = 3000;
};

}  // namespace VNT
