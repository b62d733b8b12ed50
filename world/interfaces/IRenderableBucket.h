// The renderables of one world, in two lists: those that draw a 2D overlay
// and those that draw 3D adornments. Each renderable knows its positions, so
// adding, removing and updating take constant time. The lists are
// unordered: a removal moves the last member into the hole.
#pragma once

#include <vector>

namespace VNT {

class Adorn;
class IRenderable;

class IRenderableBucket {
public:
    // Members lose their bucket, so none keeps a dangling pointer to it.
    virtual ~IRenderableBucket();

    // Takes the renderable (out of any other bucket) and files it by its
    // wishes.
    void add(IRenderable* renderable);
    // Takes the renderable out of both lists and clears its bucket.
    void remove(IRenderable* renderable);
    // Asks the renderable's wishes again: it joins a list it now wants and
    // leaves one it no longer wants; a list whose answer is unchanged keeps
    // it where it is.
    void update(IRenderable* renderable);

    void render2dAll(Adorn* adorn);
    void render3dAdornAll(Adorn* adorn);

    std::size_t size2d() const { return list2d.size(); }
    std::size_t size3d() const { return list3d.size(); }

private:
    static void insert(std::vector<IRenderable*>& list, IRenderable* r, int& index);
    static void erase(std::vector<IRenderable*>& list, int& index, int IRenderable::*memberIndex);

    std::vector<IRenderable*> list2d;
    std::vector<IRenderable*> list3d;
};

}  // namespace VNT
