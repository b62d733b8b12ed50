#include "world/interfaces/IRenderableBucket.h"

#include "world/interfaces/IRenderable.h"

namespace VNT {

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

// The last entry moves into the hole.
void IRenderableBucket::erase(std::vector<IRenderable*>& list, int& index) {
    IRenderable* last = list.back();
    int& lastIndex = (&list == &last->bucket->list2d) ? last->index2d : last->index3d;
    list[static_cast<std::size_t>(index)] = last;
    lastIndex = index;
    list.pop_back();
    index = -1;
}

void IRenderableBucket::add(IRenderable* r) {
    if (r->bucket && r->bucket != this)
        r->bucket->remove(r);
    r->bucket = this;
    if (r->index2d < 0 && r->shouldRender2d())
        insert(list2d, r, r->index2d);
    if (r->index3d < 0 && r->shouldRender3dAdorn())
        insert(list3d, r, r->index3d);
}

void IRenderableBucket::remove(IRenderable* r) {
    if (r->bucket != this)
        return;
    if (r->index2d >= 0)
        erase(list2d, r->index2d);
    if (r->index3d >= 0)
        erase(list3d, r->index3d);
    r->bucket = nullptr;
}

void IRenderableBucket::onRenderableChanged(IRenderable* r) {
    if (r->bucket != this)
        return;
    remove(r);
    add(r);
}

void IRenderableBucket::render2dAll(Adorn* adorn) {
    for (std::size_t i = 0; i < list2d.size(); ++i)
        list2d[i]->render2d(adorn);
}

void IRenderableBucket::render3dAdornAll(Adorn* adorn) {
    for (std::size_t i = 0; i < list3d.size(); ++i)
        list3d[i]->render3dAdorn(adorn);
}

}  // namespace VNT
