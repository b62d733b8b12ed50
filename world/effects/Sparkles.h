// Sparkles make their part glitter while enabled; the back ends draw the
// glitter at the part's position.
#pragma once

#include "core/DescribedCreatable.h"
#include "core/Instance.h"
#include "world/effects/Effect.h"
#include "world/interfaces/IRenderable.h"

namespace VNT {

extern const char sSparkles[];

class Sparkles : public DescribedCreatable<Sparkles, Instance, sSparkles>, public IRenderable, public Effect {
public:
    // Declares the class, its reflected members and its creator; called by
    // the library's registration.
    static void registerClass();

    Sparkles();

    bool isEnabled() const { return enabled; }

    bool askAddChild(const Instance* child) const override { return true; }
    // Only a part.
    bool askSetParent(const Instance* parent) const override;

    bool shouldRender2d() override { return false; }
    bool shouldRender3dAdorn() override { return true; }
    void render3dAdorn(Adorn* adorn) override;

private:
    bool enabled = true;
};

}  // namespace VNT
