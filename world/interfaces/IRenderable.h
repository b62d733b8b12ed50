// Everything that draws adornments: the 2D overlay and the 3D figures of the
// world. A renderable may sit in one bucket, which keeps the renderable's
// positions in its two lists.
#pragma once

namespace V3D {
class CoordinateFrame;
class Vector3;
}  // namespace V3D

namespace VNT {

class Adorn;
class IRenderableBucket;

class IRenderable {
public:
    virtual ~IRenderable() = default;

    // Whether the object wants the 2D pass and the 3D-adornment pass. The
    // bucket asks only when it adds or updates the object.
    virtual bool shouldRender2d() { return false; }
    virtual bool shouldRender3dAdorn() { return false; }
    virtual void render2d(Adorn* adorn) {}
    virtual void render3dAdorn(Adorn* adorn) {}
    // Drawn while the object is selected.
    virtual void render3dSelect(Adorn* adorn, int style) {}
    // For an object whose render3dSelect(adorn, 0) draws exactly the
    // selection box of a box (DrawAdorn::partSelection, not highlighted):
    // true, with that box's frame and size, so that the selection boxes of
    // many objects can be drawn as one batch. False for every other object.
    virtual bool selectionBox(V3D::CoordinateFrame& frame, V3D::Vector3& size) { return false; }

    IRenderableBucket* getBucket() const { return bucket; }
    // The positions in the bucket's 2D and 3D-adornment lists; -1 when
    // absent from that list.
    int getIndex2d() const { return index2d; }
    int getIndex3d() const { return index3d; }
    // Asks the bucket, if any, to examine the two wishes again.
    void updateBucket();

private:
    friend class IRenderableBucket;
    IRenderableBucket* bucket = nullptr;
    int index2d = -1;
    int index3d = -1;
};

}  // namespace VNT
