/*
 * Edits the render scene's own chunk list in place, finding a chunk to remove by linear search.
 */
#include "Rendering/chunks/SceneManager.h"

#include <algorithm>

namespace VNT::RenderBase {

void SimpleSceneManager::addChunk(const ChunkRef& chunk) { chunks_.push_back(chunk); }

void SimpleSceneManager::removeChunk(const ChunkRef& chunk) {
    auto it = std::find(chunks_.begin(), chunks_.end(), chunk);
    if (it == chunks_.end())
        return;
    // Keeps the chunk alive until the list is consistent again.
    const ChunkRef removed = *it;
    *it = chunks_.back();
    chunks_.pop_back();
    if (chunks_.capacity() > 16 && chunks_.size() < chunks_.capacity() / 4)
        chunks_.shrink_to_fit();
}

// The swap empties the shared list first, so the chunks are released only once nobody can reach
// them through it.
void SimpleSceneManager::clear() {
    ChunkList released;
    released.swap(chunks_);
}

}  // namespace VNT::RenderBase
