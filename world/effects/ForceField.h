// A force field protects what it is placed in: explosions do not break the
// joints of protected parts, and a humanoid whose torso is protected takes no
// damage. It draws a pulsing outline around every visible part of its parent.
#pragma once

#include "core/DescribedCreatable.h"
#include "core/Instance.h"
#include "world/interfaces/IRenderable.h"

#include <cstdint>

namespace VNT {

extern const char sForceField[];

class ForceField : public DescribedCreatable<ForceField, Instance, sForceField>, public IRenderable {
public:
    // Declares the class and its creator; called by the library's
    // registration.
    static void registerClass();

    ForceField();

    // A force field is a child of the instance or of one of its ancestors
    // below the workspace.
    static bool isProtected(const Instance* instance);

    // Anywhere but directly in the workspace.
    bool askSetParent(const Instance* parent) const override;

    bool shouldRender3dAdorn() override { return true; }
    void render3dAdorn(Adorn* adorn) override;

    std::int32_t getPulse() const { return pulse; }

private:
    bool drawnBefore = false;
    std::int32_t pulse = 0;
};

}  // namespace VNT
