/*
 * Files renderables into a 2D and a 3D list and draws each list in turn. A renderable stores its
 * own position in each list, so the lists and those indices must change together. Adding goes
 * through update, which compares the current wishes with the stored indices.
 */
#include "world/interfaces/IRenderableBucket.h"

#include "world/interfaces/IRenderable.h"

namespace VNT {

void IRenderable::updateBucket() {
    if (bucket)
        bucket->update(this);
}

IRenderableBucket::~IRenderableBucket() {
    for (IRenderable* r : list2d)
        r->bucket = nullptr, r->index2d = -1;
    for (IRenderable* r : list3d)
        r->bucket = nullptr, r->index3d = -1;
}

void IRenderableBucket::insert(std::vector<IRenderable*>& list, IRenderable* r, int& index) {
    index = static_cast<int>(list.size());
    list.push_back(r);
}

// The last entry moves into the hole and takes its index.
void IRenderableBucket::erase(std::vector<IRenderable*>& list, int& index, int IRenderable::*memberIndex) {
    // With A, B, C listed, erasing A puts C at 0 and sets its index to 0. When the entry is itself
    // the last, memberIndex and index are the same field, so the -1 must be written at the end.
    IRenderable* last = list.back();
    list[static_cast<std::size_t>(index)] = last;
    last->*memberIndex = index;
    list.pop_back();
    index = -1;
}

void IRenderableBucket::add(IRenderable* r) {
    if (r->bucket && r->bucket != this)
        r->bucket->remove(r);
    // Set before update, which ignores a renderable of another bucket.
    r->bucket = this;
    update(r);
}

void IRenderableBucket::remove(IRenderable* r) {
    if (r->bucket != this)
        return;
    if (r->index2d >= 0)
        erase(list2d, r->index2d, &IRenderable::index2d);
    if (r->index3d >= 0)
        erase(list3d, r->index3d, &IRenderable::index3d);
    r->bucket = nullptr;
}

void IRenderableBucket::update(IRenderable* r) {
    if (r->bucket != this)
        return;
    const bool wants2d = r->shouldRender2d();
    if (wants2d && r->index2d < 0)
        insert(list2d, r, r->index2d);
    else if (!wants2d && r->index2d >= 0)
        erase(list2d, r->index2d, &IRenderable::index2d);
    const bool wants3d = r->shouldRender3dAdorn();
    if (wants3d && r->index3d < 0)
        insert(list3d, r, r->index3d);
    else if (!wants3d && r->index3d >= 0)
        erase(list3d, r->index3d, &IRenderable::index3d);
}

void IRenderableBucket::render2dAll(Adorn* adorn) {
    // Indexing with the size read each pass stays valid if a render2d call makes the list grow.
    for (std::size_t i = 0; i < list2d.size(); ++i)
        list2d[i]->render2d(adorn);
}

void IRenderableBucket::render3dAdornAll(Adorn* adorn) {
    for (std::size_t i = 0; i < list3d.size(); ++i)
        list3d[i]->render3dAdorn(adorn);
}

}  // namespace VNT
