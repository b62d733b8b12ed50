#include "world/interfaces/AdornBoxBatchLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace VNT {

namespace {

// The outward direction of face f of a box in its own frame.
V3D::Vector3 faceAxis(int f) {
    V3D::Vector3 axis;
    axis[f % 3] = f < 3 ? 1.0f : -1.0f;
    return axis;
}

// How far an eye must be behind every face of a group before the group is
// left out: well above the rounding of the corners the back end projects,
// so a face the renderer could still find turned towards the eye is drawn.
float behindMargin(float a, float b) { return 1e-3f * (1.0f + std::fabs(a) + std::fabs(b)); }

}  // namespace

AdornBoxBatchLayout::AdornBoxBatchLayout(const AdornBoxBatch& batch) {
    const std::vector<AdornBox>& boxes = batch.boxes();
    std::vector<V3D::Vector3> centres(boxes.size());
    for (std::size_t i = 0; i < boxes.size(); ++i)
        centres[i] = boxes[i].frame.pointToWorldSpace((boxes[i].box.low() + boxes[i].box.high()) * 0.5f);
    std::vector<std::uint32_t> order(boxes.size());
    std::size_t start = 0;
    while (start < boxes.size()) {
        // A run of one colour keeps its place among the runs.
        std::size_t end = start + 1;
        while (end < boxes.size() && boxes[end].color == boxes[start].color)
            ++end;
        for (std::size_t i = start; i < end; ++i)
            order[i] = std::uint32_t(i);
        split(batch, centres, order.data() + start, end - start);
        start = end;
    }
}

void AdornBoxBatchLayout::split(const AdornBoxBatch& batch, const std::vector<V3D::Vector3>& centres,
                                std::uint32_t* boxes, std::size_t count) {
    if (count <= kChunkBoxes) {
        addChunk(batch, boxes, count);
        return;
    }
    V3D::Vector3 low = centres[boxes[0]];
    V3D::Vector3 high = low;
    for (std::size_t i = 1; i < count; ++i) {
        low = low.min(centres[boxes[i]]);
        high = high.max(centres[boxes[i]]);
    }
    const V3D::Vector3 extent = high - low;
    const int axis = extent.x >= extent.y && extent.x >= extent.z ? 0 : (extent.y >= extent.z ? 1 : 2);
    // Ties broken by the box's index: the same batch always gives the same
    // chunks.
    const std::size_t half = count / 2;
    std::nth_element(boxes, boxes + half, boxes + count, [&](std::uint32_t a, std::uint32_t b) {
        const float ka = centres[a][axis];
        const float kb = centres[b][axis];
        return ka < kb || (ka == kb && a < b);
    });
    split(batch, centres, boxes, half);
    split(batch, centres, boxes + half, count - half);
}

void AdornBoxBatchLayout::addChunk(const AdornBoxBatch& batch, std::uint32_t* boxes, std::size_t count) {
    std::sort(boxes, boxes + count);
    const std::vector<AdornBox>& list = batch.boxes();
    Chunk chunk;
    chunk.color = list[boxes[0]].color;
    V3D::Vector3 low(std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                     std::numeric_limits<float>::max());
    V3D::Vector3 high = -low;
    for (std::size_t i = 0; i < count; ++i) {
        const AdornBox& b = list[boxes[i]];
        for (int k = 0; k < 8; ++k) {
            const V3D::Vector3 local((k & 1) ? b.box.high().x : b.box.low().x, (k & 2) ? b.box.high().y : b.box.low().y,
                                     (k & 4) ? b.box.high().z : b.box.low().z);
            const V3D::Vector3 corner = b.frame.pointToWorldSpace(local);
            low = low.min(corner);
            high = high.max(corner);
        }
    }
    chunk.centre = (low + high) * 0.5f;
    chunk.radius = (high - low).length() * 0.5f;
    for (int f = 0; f < 6; ++f) {
        Group& group = chunk.groups[f];
        group.first = faceCount_;
        for (std::size_t i = 0; i < count; ++i) {
            const AdornBox& b = list[boxes[i]];
            if (!((b.faces >> f) & 1))
                continue;
            const V3D::Vector3 normal = b.frame.vectorToWorldSpace(faceAxis(f));
            V3D::Vector3 centre = (b.box.low() + b.box.high()) * 0.5f;
            centre[f % 3] = f < 3 ? b.box.high()[f % 3] : b.box.low()[f % 3];
            const float offset = normal.dot(b.frame.pointToWorldSpace(centre));
            if (group.count == 0) {
                group.normal = normal;
                group.leastOffset = offset;
            } else {
                group.oneNormal = group.oneNormal && normal == group.normal;
                group.leastOffset = std::min(group.leastOffset, offset);
            }
            faces_.push_back(AdornBoxBatchFace{boxes[i], std::uint8_t(f)});
            ++group.count;
        }
        faceCount_ += group.count;
    }
    chunks_.push_back(chunk);
}

void AdornBoxBatchLayout::dropFaces() { std::vector<AdornBoxBatchFace>().swap(faces_); }

void AdornBoxBatchLayout::visibleRanges(const View& view, std::vector<Range>& out) const {
    out.clear();
    for (const Chunk& chunk : chunks_) {
        if (view.mayShow && !view.mayShow(chunk.centre, chunk.radius))
            continue;
        for (const Group& group : chunk.groups) {
            if (group.count == 0)
                continue;
            if (view.cullsBackFaces && group.oneNormal) {
                // Each face is turned away when the eye lies behind its
                // plane; behind the nearest plane, behind them all.
                const float along = group.normal.dot(view.eye);
                const float plane = group.leastOffset * view.eyeW;
                if (along - plane < -behindMargin(along, plane))
                    continue;
            }
            if (!out.empty() && out.back().color == chunk.color && out.back().first + out.back().count == group.first)
                out.back().count += group.count;
            else
                out.push_back(Range{chunk.color, group.first, group.count});
        }
    }
}

}  // namespace VNT
