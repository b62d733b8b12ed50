// A text shown across the view while it lies in the workspace or directly
// under the local player: a half-transparent grey backdrop with the text in
// its centre (a small box in the top-left corner under a player).
#pragma once

#include "core/DescribedCreatable.h"
#include "core/Instance.h"
#include "world/interfaces/IRenderable.h"

#include "V3D/Color4.h"
#include "V3D/Rect2D.h"

#include <string>

namespace VNT {

extern const char sMessage[];

class Message : public DescribedCreatable<Message, Instance, sMessage>, public IRenderable {
public:
    // Declares the class, its reflected members and its creator; called by
    // the library's registration.
    static void registerClass();

    Message();

    const std::string& getText() const { return text; }
    void setText(const std::string& value);

    bool askSetParent(const Instance* parent) const override { return true; }

    bool shouldRender2d() override { return true; }
    bool shouldRender3dAdorn() override { return false; }
    void render2d(Adorn* adorn) override;

protected:
    // Text drawing common to messages and hints: size 14, centred both ways.
    static void drawCentredText(Adorn* adorn, const V3D::Rect2D& rect, const std::string& text,
                                const V3D::Color4& outline);

private:
    std::string text;
};

}  // namespace VNT
