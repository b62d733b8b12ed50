// The faces of a box batch in the order a back end keeps them, grouped so
// that a frame draws only what its camera can see. The boxes of each run of
// one colour are split into chunks of nearby boxes (halving the run along
// its longest side until a part holds at most kChunkBoxes boxes), and each
// chunk's faces into six groups, one per face direction (the bit order of
// AdornBox::faces). A frame leaves out a chunk whose bounding sphere lies
// outside its view, and a group every face of which turns its back to the
// eye when the back end culls back faces: neither changes a pixel.
// Reordering faces inside a run of one colour changes no pixel either.
#pragma once

#include "world/interfaces/AdornBoxBatch.h"

#include "V3D/Color4.h"
#include "V3D/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace VNT {

struct AdornBoxBatchFace {
    std::uint32_t box;  // its index in the batch
    std::uint8_t face;  // below 6
};

class AdornBoxBatchLayout {
public:
    static constexpr std::size_t kChunkBoxes = 256;

    // How a frame looks at the batch.
    struct View {
        // Whether anything inside the sphere may show; empty: every chunk
        // may.
        std::function<bool(const V3D::Vector3& centre, float radius)> mayShow;
        // Back faces are culled, and the eye is known: a point (w 1), or
        // for a parallel projection the direction towards the viewer (w 0).
        bool cullsBackFaces = false;
        V3D::Vector3 eye;
        float eyeW = 1.0f;
    };

    // Faces first .. first + count - 1 of faces(), all of one colour.
    struct Range {
        V3D::Color4 color;
        std::size_t first;
        std::size_t count;
        bool operator==(const Range& other) const {
            return color == other.color && first == other.first && count == other.count;
        }
    };

    AdornBoxBatchLayout() = default;
    explicit AdornBoxBatchLayout(const AdornBoxBatch& batch);

    // Every face the batch names, in drawing order.
    const std::vector<AdornBoxBatchFace>& faces() const { return faces_; }
    std::size_t faceCount() const { return faceCount_; }
    std::size_t chunkCount() const { return chunks_.size(); }
    // Frees faces() once a back end has filled its buffers from it; the
    // ranges need only the groups.
    void dropFaces();

    // The faces the view may see, in drawing order, neighbouring ranges of
    // one colour joined.
    void visibleRanges(const View& view, std::vector<Range>& out) const;

private:
    struct Group {
        std::size_t first = 0;
        std::size_t count = 0;
        // Every face's world normal, when they all have the same one, and
        // the least of the faces' plane offsets along it.
        bool oneNormal = true;
        V3D::Vector3 normal;
        float leastOffset = 0;
    };
    struct Chunk {
        V3D::Color4 color;
        V3D::Vector3 centre;
        float radius = 0;
        Group groups[6];
    };
    void addChunk(const AdornBoxBatch& batch, std::uint32_t* boxes, std::size_t count);
    void split(const AdornBoxBatch& batch, const std::vector<V3D::Vector3>& centres, std::uint32_t* boxes,
               std::size_t count);

    std::vector<AdornBoxBatchFace> faces_;
    std::size_t faceCount_ = 0;
    std::vector<Chunk> chunks_;
};

}  // namespace VNT
