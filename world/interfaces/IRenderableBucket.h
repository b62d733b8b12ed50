// The renderables of one world, in two lists: those that draw a 2D overlay
// and those that draw 3D adornments. Each renderable knows its positions, so
// adding and removing take constant time.
#pragma once

#include <vector>

namespace VNT {

class Adorn;
class IRenderable;

class IRenderableBucket {
public:
    virtual ~IRenderableBucket();

    void add(IRenderable* renderable);
    void remove(IRenderable* renderable);
    // The renderable's wishes changed: it is filed again.
    void onRenderableChanged(IRenderable* renderable);

    void render2dAll(Adorn* adorn);
    void render3dAdornAll(Adorn* adorn);

    std::size_t size2d() const { return list2d.size(); }
    std::size_t size3d() const { return list3d.size(); }

private:
    static void insert(std::vector<IRenderable*>& list, IRenderable* r, int& index);
    static void erase(std::vector<IRenderable*>& list, int& index);

    std::vector<IRenderable*> list2d;
    std::vector<IRenderable*> list3d;
};

}  // namespace VNT
