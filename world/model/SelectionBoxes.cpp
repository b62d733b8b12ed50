/*
 * Collects the box each selected object asks for, rebuilds the stored batch only when that list
 * differs from the last one, then draws the batch and the objects that gave no box.
 */
#include "world/model/SelectionBoxes.h"

#include "world/interfaces/Adorn.h"
#include "world/interfaces/DrawAdorn.h"
#include "world/interfaces/IRenderable.h"

namespace VNT {

bool SelectionBoxes::Key::operator==(const Key& other) const {
    // Exact comparison: any change of the frame moves the drawn box.
    return frame.translation == other.frame.translation && frame.rotation == other.frame.rotation && size == other.size;
}

void SelectionBoxes::draw(Adorn* adorn, const std::vector<IRenderable*>& selected) {
    scratch_.clear();
    others_.clear();
    for (IRenderable* renderable : selected) {
        Key key;
        if (renderable->selectionBox(key.frame, key.size))
            scratch_.push_back(key);
        else
            others_.push_back(renderable);
    }
    // Order counts: the same two boxes listed the other way round compare unequal and cause a
    // rebuild.
    if (scratch_ != keys_) {
        // scratch_ receives the old keys, which the next draw clears.
        keys_.swap(scratch_);
        batch_.clear();
        const V3D::Color4 color = DrawAdorn::partSelectionColor(false);
        for (const Key& key : keys_)
            DrawAdorn::addSelectionBox(key.frame, key.size, batch_, color);
        ++rebuilds_;
    }
    if (!batch_.empty())
        adorn->boxBatch(batch_);
    for (IRenderable* renderable : others_)
        renderable->render3dSelect(adorn, 0);
}

}  // namespace VNT
