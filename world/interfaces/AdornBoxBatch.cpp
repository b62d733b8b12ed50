/*
 * Stores boxes under an id and a revision that tell a back end whether what it built is still
 * current. Assignment takes over the boxes but keeps the target's id and raises its revision.
 */
#include "world/interfaces/AdornBoxBatch.h"

#include <atomic>

namespace VNT {

namespace {

std::uint64_t nextBatchId() {
    static std::atomic<std::uint64_t> counter{0};
    // The first id is 1, so no batch has id 0.
    return ++counter;
}

}  // namespace

AdornBoxBatch::AdornBoxBatch() : id_(nextBatchId()) {}

AdornBoxBatch::AdornBoxBatch(const AdornBoxBatch& other) : id_(nextBatchId()), boxes_(other.boxes_) {}

AdornBoxBatch& AdornBoxBatch::operator=(const AdornBoxBatch& other) {
    if (this != &other) {
        boxes_ = other.boxes_;
        ++revision_;
    }
    return *this;
}

void AdornBoxBatch::clear() {
    boxes_.clear();
    ++revision_;
}

void AdornBoxBatch::add(const V3D::CoordinateFrame& frame, const V3D::AABox& box, const V3D::Color4& color,
                        std::uint8_t faces) {
    boxes_.push_back(AdornBox{frame, box, color, std::uint8_t(faces & kAllBoxFaces)});
    ++revision_;
}

}  // namespace VNT
