// Everything that draws adornments: the 2D overlay and the 3D figures of the
// world. A renderable may sit in one bucket, which keeps the renderable's
// positions in its two lists.
#pragma once

namespace VNT {

class Adorn;
class IRenderableBucket;

class IRenderable {
public:
    virtual ~IRenderable() = default;

    virtual bool shouldRender2d() { return false; }
    virtual bool shouldRender3dAdorn() { return true; }
    virtual void render2d(Adorn* adorn) {}
    virtual void render3dAdorn(Adorn* adorn) {}
    // Drawn while the object is selected.
    virtual void render3dSelect(Adorn* adorn, int style) {}

    IRenderableBucket* getBucket() const { return bucket; }

private:
    friend class IRenderableBucket;
    IRenderableBucket* bucket = nullptr;
    int index2d = -1;
    int index3d = -1;
};

}  // namespace VNT
