// The render device's state stack: push and pop of whole states, sending
// back only the difference, and the 2D setup in pixel coordinates.
#include "GLV3D/RenderDevice.h"

#include "GLV3D/GLFunctions.h"
#include "glv3dcpp/GLAssert.h"

// clang-format off
#include <GL/gl.h>
// clang-format on

#include <algorithm>

namespace V3D {

// The whole state is copied first, then three change marks are cleared so that from here on they
// describe only what happened since this push. popState() relies on them: setState() skips lights,
// matrices and texture units that the marks say were left alone.
void RenderDevice::pushState() {
    stateStack_.push_back(state_);
    ++pushStateCalls_;
    state_.lightsChanged = false;
    state_.matrixChanged = false;
    state_.highestTextureUnitThatChanged = -1;
}

void RenderDevice::popState() {
    // Popping more than was pushed would read past the stack: refused.
    GLV3D_ASSERT(!stateStack_.empty(), "popState() called more times than pushState().", "glv3dcpp/RenderDevice");
    if (stateStack_.empty())
        return;
    // setState() takes a reference to the entry on the stack, so the entry may only be removed
    // after the call has finished reading it.
    setState(stateStack_.back());
    stateStack_.pop_back();
}

void RenderDevice::push2D() { push2D(FramebufferRef(), state_.viewport); }

void RenderDevice::push2D(const Rect2D& viewport) { push2D(FramebufferRef(), viewport); }

void RenderDevice::push2D(const FramebufferRef& framebuffer, const Rect2D& viewport) {
    // One popState() by the caller undoes everything set up below, matrices and framebuffer
    // included.
    pushState();
    setFramebuffer(framebuffer);
    setDepthTest(DEPTH_ALWAYS_PASS);
    disableLighting();
    setCullFace(CULL_NONE);
    setDepthWrite(false);
    setViewport(viewport);
    setObjectToWorldMatrix(CoordinateFrame());
    setCameraToWorldMatrix(CoordinateFrame());
    // y grows downward in pixels.
    setProjectionMatrix(Matrix4::orthogonalProjection(viewport.x0, viewport.x1, viewport.y1, viewport.y0, -1, 1));
}

// Sends a unit's settings to GL again by making the tracked state forget them. The wanted state is
// copied first, the unit is then recorded as default, and setState() sends whatever differs from
// that record.
void RenderDevice::reapplyTextureUnit(int unit) {
    if (unit < 0 || unit >= MAX_TEXTURE_UNITS)
        return;
    const RenderState copy = state_;
    state_.textureUnit[unit] = TextureUnit();
    // setState() visits units from this mark downward. With the mark at -1 and unit 3 asked for,
    // it would otherwise skip the loop entirely.
    state_.highestTextureUnitThatChanged = std::max(state_.highestTextureUnitThatChanged, unit);
    setState(copy);
}

void RenderDevice::resetTextureUnit(int unit) {
    const TextureUnit defaults;
    setTexture(unit, TextureRef());
    setTextureCombineMode(unit, defaults.combineMode);
    setTextureMatrix(unit, defaults.textureMatrix);
    setTextureLODBias(unit, defaults.lodBias);
    setTexCoord(unit, defaults.texCoord);
}

// Moves GL from state_ to s. state_ records what was last sent, so a block that calls GL directly
// must also write the matching field, or later comparisons go wrong.
void RenderDevice::setState(const RenderState& s) {
    const GLFunctions& gl = GLFunctions::current();

    if (s.framebuffer != state_.framebuffer) {
        setFramebuffer(s.framebuffer);
        // An impossible rectangle, so the viewport below is always sent.
        state_.viewport = Rect2D(-1, -1, -2, -2);
    }
    setViewport(s.viewport);

    if (s.useClip) {
        setClip2D(s.clip);
    } else if (state_.useClip) {
        // setClip2D() is used here just to set a clip, so turning it off is done by hand, flag
        // included.
        gl.glDisable(GL_SCISSOR_TEST);
        state_.useClip = false;
    }

    setDepthWrite(s.depthWrite);
    setColorWrite(s.colorWrite);
    setAlphaWrite(s.alphaWrite);
    setDrawBuffer(s.drawBuffer);
    setShadeMode(s.shadeMode);
    setDepthTest(s.depthTest);

    if (s.stencil != state_.stencil) {
        // GL takes the stencil reference together with the comparison. A new reference is
        // therefore sent with the test still in force, before setStencilTest() deals with a change
        // of test.
        if (s.stencil.stencilReference != state_.stencil.stencilReference) {
            state_.stencil.stencilReference = s.stencil.stencilReference;
            applyStencilTest(state_.stencil.stencilTest, s.stencil.stencilReference);
        }
        setStencilTest(static_cast<StencilTest>(s.stencil.stencilTest));
        setStencilOp(static_cast<StencilOp>(s.stencil.frontStencilFail),
                     static_cast<StencilOp>(s.stencil.frontDepthFail), static_cast<StencilOp>(s.stencil.frontDepthPass),
                     static_cast<StencilOp>(s.stencil.backStencilFail), static_cast<StencilOp>(s.stencil.backDepthFail),
                     static_cast<StencilOp>(s.stencil.backDepthPass));
        setStencilClearValue(s.stencil.stencilClear);
    }

    setDepthClearValue(s.depthClear);
    setColorClearValue(s.colorClear);
    setAlphaTest(s.alphaTest, s.alphaReference);
    setBlendFunc(s.srcBlend, s.dstBlend, s.blendEq);
    setRenderMode(s.renderMode);
    setPolygonOffset(s.polygonOffset);
    setLineWidth(s.lineWidth);
    setPointSize(s.pointSize);
    setSpecularCoefficient(s.specular);
    setShininess(static_cast<float>(s.shininess));

    if (state_.lightsChanged) {
        if (s.lighting)
            enableLighting();
        else
            disableLighting();
        if (s.twoSidedLighting != state_.twoSidedLighting) {
            gl.glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, s.twoSidedLighting);
            state_.twoSidedLighting = s.twoSidedLighting;
        }
        setAmbientLightColor(s.ambient);
        // Every slot is visited, and a null pointer stands for a light that is off in s.
        for (int i = 0; i < MAX_LIGHTS; ++i)
            setLight(i, s.lightEnabled[i] ? &s.lights[i] : nullptr);
    }

    setColor(s.color);
    setNormal(s.normal);

    // Only units up to the highest one changed can differ. A mark of 2 visits units 2, 1 and 0,
    // while -1 visits none.
    for (int u = std::min(state_.highestTextureUnitThatChanged, MAX_TEXTURE_UNITS - 1); u >= 0; --u) {
        const TextureUnit& target = s.textureUnit[u];
        if (state_.textureUnit[u] == target)
            continue;
        // Units can accept a texture without having combine mode, matrix and LOD bias, so the two
        // limits are tested separately.
        if (u < numTextures_) {
            setTexture(u, target.texture);
            if (u < numTextureUnits_) {
                setTextureCombineMode(u, target.combineMode);
                setTextureMatrix(u, target.textureMatrix);
                setTextureLODBias(u, target.lodBias);
            }
        }
        setTexCoord(u, target.texCoord);
    }

    setCullFace(s.cullFace);

    if (s.lowDepthRange != state_.lowDepthRange || s.highDepthRange != state_.highDepthRange) {
        gl.glDepthRange(s.lowDepthRange, s.highDepthRange);
        state_.lowDepthRange = s.lowDepthRange;
        state_.highDepthRange = s.highDepthRange;
    }

    if (state_.matrixChanged) {
        if (s.cameraToWorldMatrix != state_.cameraToWorldMatrix)
            setCameraToWorldMatrix(s.cameraToWorldMatrix);
        if (s.objectToWorldMatrix != state_.objectToWorldMatrix)
            setObjectToWorldMatrix(s.objectToWorldMatrix);
        setProjectionMatrix(s.projectionMatrix);
    }

    // The marks go back last, after the setters have run and after the tests above have used them.
    // They now describe changes since the outer push: if a matrix changed before an inner push and
    // pop, the outer pop still restores it.
    state_.highestTextureUnitThatChanged = s.highestTextureUnitThatChanged;
    state_.matrixChanged = s.matrixChanged;
    state_.lightsChanged = s.lightsChanged;
}

}  // namespace V3D
