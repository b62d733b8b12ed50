/*
 * Collects 2D items during a frame and draws them in one pass when the chosen render-queue group
 * starts or ends. The add calls only append to a list; the listener callbacks start the drawing,
 * which makes sure of the buffer, writes all vertices under one lock, sets the 2D state and issues
 * one render call per batch. The batches carry counts and no offsets, so they must be drawn in the
 * order in which they were written. Since the list is emptied each time, whatever should stay on
 * screen has to be added again for the next frame. init must come before the first draw, because
 * the target's size gives the projection.
 */
#include "Rendering/scenegraph/TwoDManager.h"

#include <OgreHardwareBufferManager.h>
#include <OgreLogManager.h>
#include <OgreRenderSystem.h>
#include <OgreRenderTarget.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreTextureManager.h>

namespace Ogre {
namespace {

// A null colour means opaque white. The bytes come out as red, green, blue, alpha in memory order,
// which is how the diffuse element declared in ensureBuffer reads them.
uint32 packColour(const ColourValue* colour) { return (colour ? *colour : ColourValue::White).getAsBYTE(); }

// Alpha-only textures (font images) take the vertex colour.
bool alphaOnly(const TexturePtr& texture) { return texture->getName() == "ft0" || texture->getFormat() == PF_A8; }

// Unit 0's colour from `colourSource` alone and its alpha from the texture.
void setUnitBlend(RenderSystem* rs, LayerBlendSource colourSource) {
    // LBX_SOURCE1 passes the first source through unchanged; the second is filled in so that it
    // always differs from the first.
    LayerBlendModeEx colour;
    colour.blendType = LBT_COLOUR;
    colour.operation = LBX_SOURCE1;
    colour.source1 = colourSource;
    colour.source2 = colourSource == LBS_TEXTURE ? LBS_CURRENT : LBS_TEXTURE;
    rs->_setTextureBlendMode(0, colour);
    LayerBlendModeEx alpha;
    alpha.blendType = LBT_ALPHA;
    alpha.operation = LBX_SOURCE1;
    alpha.source1 = LBS_TEXTURE;
    alpha.source2 = LBS_DIFFUSE;
    rs->_setTextureBlendMode(0, alpha);
}

}  // namespace

TwoDManager::~TwoDManager() {
    items_.clear();
    // The render operation does not own its vertex data, so it is deleted here. Its binding also
    // holds a reference to the buffer, which is why the buffer can only go once both are released.
    delete renderOp_.vertexData;
    renderOp_.vertexData = nullptr;
    vertexBuffer_.reset();
}

void TwoDManager::init(SceneManager* sceneManager, RenderTarget* target, uint8 queueGroup, bool afterQueue, bool flag) {
    sceneManager_ = sceneManager;
    target_ = target;
    queueGroup_ = queueGroup;
    afterQueue_ = afterQueue;
    vertexBuffer_.reset();
    // Registered last, since the callbacks compare against the queue group and the timing set
    // above.
    sceneManager_->addRenderQueueListener(this);
}

void TwoDManager::append(const TwoDItem& item) { items_.push_back(item); }

void TwoDManager::addTexturedRect(const String& textureName, const ColourValue* colour, float x0, float y0, float x1,
                                  float y1, float s0, float t0, float s1, float t1) {
    uint32 handle = 0;
    if (!textureName.empty()) {
        TextureManager& textures = TextureManager::getSingleton();
        TexturePtr texture = textures.getByName(textureName, ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
        // A texture that is known but not loaded is loaded here too, so the cost of a first use
        // falls on the add call and not on the drawing.
        if (!texture || !texture->isLoaded()) {
            try {
                texture = textures.load(textureName, ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME, TEX_TYPE_2D,
                                        MIP_DEFAULT, 1.0f);
            } catch (const Exception&) {
                texture.reset();
            }
        }
        // The item keeps the handle and no pointer, so a waiting item does not hold the texture in
        // memory; bindTexture looks it up again.
        if (texture)
            handle = uint32(texture->getHandle());
    }
    append(
        TwoDItem{x0, y0, x1, y1, s0, t0, s1, t1, packColour(colour), handle, RenderOperation::OT_TRIANGLE_LIST, false});
}

void TwoDManager::addRect(int operation, float x0, float y0, float x1, float y1, const ColourValue* colour) {
    // The operation is later cast straight to the library's type, so it must be one of its values:
    // 2 is its line list and 4 its triangle list.
    append(TwoDItem{x0, y0, x1, y1, 0, 0, 0, 0, packColour(colour), 0, operation, false});
}

void TwoDManager::addLine(float x0, float y0, float x1, float y1, const ColourValue* colour) {
    append(TwoDItem{x0, y0, x1, y1, 0, 0, 0, 0, packColour(colour), 0, RenderOperation::OT_LINE_LIST, true});
}

void TwoDManager::renderQueueStarted(uint8 queueGroupId, const String&, bool&) {
    if (queueGroupId == queueGroup_ && !afterQueue_)
        renderBuffer();
}

void TwoDManager::renderQueueEnded(uint8 queueGroupId, const String&, bool&) {
    if (queueGroupId == queueGroup_ && afterQueue_)
        renderBuffer();
}

size_t TwoDManager::bufferVertices() const { return vertexBuffer_ ? vertexBuffer_->getNumVertices() : 0; }

HardwareVertexBufferSharedPtr TwoDManager::createBuffer(uint32 vertices) {
    return HardwareBufferManager::getSingleton().createVertexBuffer(
        sizeof(TwoDVertex), vertices, HardwareBuffer::HBU_DYNAMIC_WRITE_ONLY_DISCARDABLE, false);
}

bool TwoDManager::ensureBuffer(uint32 vertices) {
    // The buffer only ever grows. Ten filled rectangles need 60 vertices and get the minimum of
    // 120; 21 need 126, so the old buffer is dropped together with the vertex data bound to it.
    if (vertexBuffer_ && vertexBuffer_->getNumVertices() < vertices) {
        delete renderOp_.vertexData;
        renderOp_.vertexData = nullptr;
        vertexBuffer_.reset();
    }
    if (vertexBuffer_)
        return true;
    try {
        HardwareVertexBufferSharedPtr buffer = createBuffer(vertices);
        if (!buffer)
            return false;
        auto* data = new VertexData();
        data->vertexCount = 0;
        VertexDeclaration* decl = data->vertexDeclaration;
        // The offsets follow the packed TwoDVertex: 12 bytes of position, 4 of colour and 8 of
        // texture coordinates make its 24. A change to that struct must be repeated here.
        decl->addElement(0, 0, VET_FLOAT3, VES_POSITION);
        decl->addElement(0, 12, VET_UBYTE4_NORM, VES_DIFFUSE);
        decl->addElement(0, 16, VET_FLOAT2, VES_TEXTURE_COORDINATES);
        data->vertexBufferBinding->setBinding(0, buffer);
        // Both members are set only once everything has been built, so after a failure they are
        // still empty and the next frame tries again.
        vertexBuffer_ = buffer;
        renderOp_.vertexData = data;
        renderOp_.operationType = RenderOperation::OT_TRIANGLE_LIST;
        renderOp_.useIndexes = false;
        renderOp_.indexData = nullptr;
        return true;
    } catch (const Exception&) {
        return false;
    }
}

void TwoDManager::renderBuffer() {
    if (items_.empty())
        return;
    if (!ensureBuffer(twoDBufferVertices(items_))) {
        LogManager::getSingleton().logMessage("TwoDManager: failed to create hardware buffer\n");
        // Dropped, so that a buffer that never comes does not let the list
        // grow by a frame's items every frame.
        items_.clear();
        return;
    }
    // The whole content is replaced each time, so discarding the old one lets the driver hand out
    // fresh memory without waiting for a draw that still reads it.
    auto* out = static_cast<TwoDVertex*>(vertexBuffer_->lock(HardwareBuffer::HBL_DISCARD));
    lastBatches_ = writeTwoDVertices(items_, out);
    vertexBuffer_->unlock();
    ++bufferWrites_;
    prepareForRender();

    RenderSystem* rs = Root::getSingleton().getRenderSystem();
    // Starts empty on each draw, so the first textured batch always sets its own texture and
    // blend.
    TexturePtr bound;
    size_t vertexStart = 0;
    for (const TwoDBatchRun& batch : lastBatches_) {
        bindTexture(batch.texture, &bound);
        // With batches of 12 and 6 vertices the starts are 0 and 12.
        renderOp_.vertexData->vertexStart = vertexStart;
        renderOp_.vertexData->vertexCount = batch.vertexCount;
        renderOp_.operationType = static_cast<RenderOperation::OperationType>(batch.operation);
        rs->_render(renderOp_);
        vertexStart += batch.vertexCount;
    }
    items_.clear();
}

void TwoDManager::bindTexture(uint32 handle, TexturePtr* bound) {
    RenderSystem* rs = Root::getSingleton().getRenderSystem();
    if (handle == 0) {
        // Unit 0 alone: disabling "from unit 0" would also stop the render
        // system from binding texture coordinates for later batches.
        rs->_setTexture(0, false, TexturePtr());
        // Forgetting the last texture makes the next textured batch bind again, even if it uses
        // the same one as before.
        bound->reset();
        return;
    }
    TexturePtr texture = static_pointer_cast<Texture>(TextureManager::getSingleton().getByHandle(handle));
    if (!texture || texture == *bound)
        return;
    rs->_setTexture(0, true, texture);
    rs->_setTextureMatrix(0, Matrix4::IDENTITY);
    // Alpha-only textures (font images) take the vertex colour, named as
    // the first source: this render system takes the second source's
    // operation from the texture.
    setUnitBlend(rs, alphaOnly(texture) ? LBS_DIFFUSE : LBS_TEXTURE);
    rs->_setSampler(0, linearClamp());
    *bound = texture;
}

Sampler& TwoDManager::linearClamp() {
    // Made on first use and then shared by all binds. Clamping keeps linear filtering from mixing
    // in the opposite edge of a texture at a quad's border.
    if (!sampler_) {
        sampler_ = std::make_shared<Sampler>();
        sampler_->setFiltering(FO_LINEAR, FO_LINEAR, FO_LINEAR);
        sampler_->setAddressingMode(TAM_CLAMP);
    }
    return *sampler_;
}

void TwoDManager::prepareForRender() {
    RenderSystem* rs = Root::getSingleton().getRenderSystem();
    const Real w = Real(target_->getWidth()), h = Real(target_->getHeight());
    Matrix4 view = Matrix4::IDENTITY;
    view.makeTrans(-w / 2, -h / 2, 0);
    // An orthographic projection whose window is the target: x from 0 to W
    // and y from 0 to H (after the view's shift) cover it; the near plane at
    // H/2 and the far one at 0 keep z = -1 inside the depth range.
    const Real n = h / 2, f = 0;
    // For a target of 800 by 600, x = 0 is shifted to -400 and scaled to -1, and x = 800 ends at
    // 1. In depth n is 300 and f is 0, so z = -1 becomes 1 - 1/150, about 0.993, just inside the
    // limit of 1.
    Matrix4 projection = Matrix4::ZERO;
    projection[0][0] = 2 / w;
    projection[1][1] = 2 / h;
    projection[2][2] = -2 / (f - n);
    projection[2][3] = -(f + n) / (f - n);
    projection[3][3] = 1;
// The fixed-function matrices and fog of the GL render system are reached
// through these calls in this library version.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    rs->_setWorldMatrix(Matrix4::IDENTITY);
    rs->_setViewMatrix(view);
    rs->_setProjectionMatrix(projection);
    rs->_setFog(FOG_NONE);
#pragma GCC diagnostic pop
    rs->_setTextureMatrix(0, Matrix4::IDENTITY);
    rs->_setTextureCoordSet(0, 0);
    rs->_setTextureCoordCalculation(0, TEXCALC_NONE);
    setUnitBlend(rs, LBS_TEXTURE);
    rs->_setSampler(0, linearClamp());
    rs->_disableTextureUnitsFrom(1);
    rs->setLightingEnabled(false);
    // The two triangles of a filled rectangle wind in opposite directions, so with culling on one
    // half would vanish.
    rs->_setCullingMode(CULL_NONE);
    // Without depth test or depth writes the items simply paint over each other in list order.
    rs->_setDepthBufferParams(false, false, CMPF_LESS_EQUAL);
    ColourBlendState blend;
    // The target's alpha is left as it is; only its colours are blended.
    blend.writeR = blend.writeG = blend.writeB = true;
    blend.writeA = false;
    blend.sourceFactor = blend.sourceFactorAlpha = SBF_SOURCE_ALPHA;
    blend.destFactor = blend.destFactorAlpha = SBF_ONE_MINUS_SOURCE_ALPHA;
    rs->setColourBlendState(blend);
    rs->setShadingType(SO_GOURAUD);
    rs->_setPolygonMode(PM_SOLID);
    // A bound program would take the place of the fixed-function matrices and blending set above.
    if (rs->isGpuProgramBound(GPT_FRAGMENT_PROGRAM))
        rs->unbindGpuProgram(GPT_FRAGMENT_PROGRAM);
    if (rs->isGpuProgramBound(GPT_VERTEX_PROGRAM))
        rs->unbindGpuProgram(GPT_VERTEX_PROGRAM);
    rs->_setAlphaRejectSettings(CMPF_ALWAYS_PASS, 0, false);
}

}  // namespace Ogre
