/*
 * Draws a batch box by box, setting each box's frame before drawing it.
 */
#include "world/interfaces/Adorn.h"

#include "world/interfaces/AdornBoxBatch.h"

namespace VNT {

void Adorn::boxBatch(const AdornBoxBatch& batch) {
    for (const AdornBox& b : batch.boxes()) {
        setObjectToWorldMatrix(b.frame);
        box(b.box, b.color, V3D::Color4::clear());
    }
}

}  // namespace VNT
