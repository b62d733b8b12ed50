// The 2D overlay: rectangles, lines and glyph quads of one frame, collected
// as items and drawn in one go when a render-queue group ends (or starts),
// straight through the render system with a fixed 2D state and one dynamic
// vertex buffer. Pixels of the render target, origin bottom-left, y up.
#pragma once

#include "Rendering/scenegraph/TwoDBatch.h"

#include <OgreHardwareVertexBuffer.h>
#include <OgreRenderOperation.h>
#include <OgreRenderQueueListener.h>
#include <OgreTextureUnitState.h>

#include <list>
#include <vector>

namespace Ogre {

class TwoDManager : public RenderQueueListener {
public:
    TwoDManager() = default;
    ~TwoDManager() override;
    TwoDManager(const TwoDManager&) = delete;
    TwoDManager& operator=(const TwoDManager&) = delete;

    // Registers with the scene manager as a render-queue listener.
    void init(SceneManager* sceneManager, RenderTarget* target, uint8 queueGroup, bool afterQueue, bool flag);

    // A filled, textured rectangle; an empty name means no texture, and a
    // texture that cannot be loaded leaves the item untextured.
    void addTexturedRect(const String& textureName, const ColourValue* colour, float x0, float y0, float x1, float y1,
                         float s0, float t0, float s1, float t1);
    // operation 2: the outline, 4: filled.
    void addRect(int operation, float x0, float y0, float x1, float y1, const ColourValue* colour);
    void addLine(float x0, float y0, float x1, float y1, const ColourValue* colour);

    void renderQueueStarted(uint8 queueGroupId, const String& invocation, bool& skipThisInvocation) override;
    void renderQueueEnded(uint8 queueGroupId, const String& invocation, bool& repeatThisInvocation) override;

    // Draws the items and empties the list.
    void renderBuffer();

    // What the last drawn frame did, for tests and statistics.
    const std::vector<TwoDBatchRun>& lastBatches() const { return lastBatches_; }
    // Vertices the buffer holds; 0 before the first draw.
    size_t bufferVertices() const;
    // Frames that wrote the buffer.
    unsigned bufferWrites() const { return bufferWrites_; }
    size_t pendingItems() const { return items_.size(); }

protected:
    // A dynamic, write-only, discardable vertex buffer without shadow of
    // that many 24-byte vertices; null (or the library's exception) when it
    // cannot be made.
    virtual HardwareVertexBufferSharedPtr createBuffer(uint32 vertices);

private:
    void append(const TwoDItem& item);
    bool ensureBuffer(uint32 vertices);
    void prepareForRender();
    void bindTexture(uint32 handle, TexturePtr* bound);
    Sampler& linearClamp();

    SceneManager* sceneManager_ = nullptr;
    uint8 queueGroup_ = 100;
    bool afterQueue_ = true;
    RenderTarget* target_ = nullptr;
    RenderOperation renderOp_;
    HardwareVertexBufferSharedPtr vertexBuffer_;
    SamplerPtr sampler_;
    std::list<TwoDItem> items_;
    std::vector<TwoDBatchRun> lastBatches_;
    unsigned bufferWrites_ = 0;
};

}  // namespace Ogre
