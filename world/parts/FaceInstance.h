// The base of instances that stick to one face of the part that is their
// parent: decals and textures. Only a part may be its parent, it takes no
// children, and the studio outlines its face while it is selected.
#pragma once

#include "core/DescribedCreatable.h"
#include "core/Instance.h"
#include "V3D/NormalId.h"
#include "world/interfaces/IRenderable.h"

namespace VNT {

extern const char sFaceInstance[];

class FaceInstance : public DescribedNonCreatable<FaceInstance, Instance, sFaceInstance>, public IRenderable {
public:
    // Declares the class, its reflected members and its creator; called by
    // the library's registration.
    static void registerClass();

    NormalId getFace() const { return face; }
    // Stores a different face and announces the change of "Face".
    void setFace(NormalId value);

    bool askAddChild(const Instance* child) const override { return false; }
    bool askSetParent(const Instance* parent) const override;

    bool shouldRender3dAdorn() override { return false; }
    // An orange outline of the parent part's face.
    void render3dSelect(Adorn* adorn, int style) override;

protected:
    FaceInstance() = default;

private:
    NormalId face = FaceFront;
};

}  // namespace VNT
