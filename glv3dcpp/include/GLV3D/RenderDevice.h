// The single object through which the OpenGL drawing path talks to OpenGL.
// It keeps a cached copy of the render state and sends only changes; it
// saves and restores whole states on a stack (pushState, popState, push2D);
// it begins and ends frames (buffer swaps, smoothed frame statistics),
// clears, and sends immediate-mode and indexed primitives, the latter from
// vertex arrays in vertex memory. Every GL call goes through the current
// GLFunctions table. All of it runs on the thread owning the GL context.
#pragma once

#include "GLV3D/Framebuffer.h"
#include "GLV3D/Milestone.h"
#include "GLV3D/Texture.h"
#include "GLV3D/VAR.h"
#include "GLV3D/VARArea.h"
#include "V3D/Color3.h"
#include "V3D/Color4.h"
#include "V3D/CoordinateFrame.h"
#include "V3D/GLight.h"
#include "V3D/Matrix4.h"
#include "V3D/Rect2D.h"
#include "V3D/Vector2.h"
#include "V3D/Vector3.h"
#include "V3D/Vector4.h"

#include <cstdint>
#include <string>
#include <vector>

namespace V3D {

class GCamera;
class GWindow;
class Log;

// A setter's effect lives in two places, the cached state_ and OpenGL itself, and the two must
// agree. A GL state call made outside this object leaves the cache stale, and a later setter given
// the cached value can then be skipped as no change.
class RenderDevice {
public:
    // The depth, alpha and stencil comparisons share their values.
    enum DepthTest {
        // The values 0 to 7 line up with those of AlphaTest and StencilTest, so reordering one
        // enum means reordering all three. The value 8 lies past the eight comparisons, so a table
        // with one entry per comparison cannot be indexed with it.
        DEPTH_GREATER = 0,
        DEPTH_LESS = 1,
        DEPTH_GEQUAL = 2,
        DEPTH_LEQUAL = 3,
        DEPTH_NOTEQUAL = 4,
        DEPTH_EQUAL = 5,
        DEPTH_ALWAYS_PASS = 6,
        DEPTH_NEVER_PASS = 7,
        DEPTH_CURRENT = 8
    };
    enum AlphaTest {
        ALPHA_GREATER = 0,
        ALPHA_LESS = 1,
        ALPHA_GEQUAL = 2,
        ALPHA_LEQUAL = 3,
        ALPHA_NOTEQUAL = 4,
        ALPHA_EQUAL = 5,
        ALPHA_ALWAYS_PASS = 6,
        ALPHA_NEVER_PASS = 7,
        ALPHA_CURRENT = 8
    };
    enum StencilTest {
        STENCIL_GREATER = 0,
        STENCIL_LESS = 1,
        STENCIL_GEQUAL = 2,
        STENCIL_LEQUAL = 3,
        STENCIL_NOTEQUAL = 4,
        STENCIL_EQUAL = 5,
        STENCIL_ALWAYS_PASS = 6,
        STENCIL_NEVER_PASS = 7,
        STENCIL_CURRENT = 8
    };
    enum StencilOp {
        // Zero is a real operation here, not a neutral one: a zero-filled Stencil would mean
        // increment with wrap for its six operations and GREATER for its test. The neutral
        // operation is STENCIL_KEEP, 2, so the initializers in Stencil matter.
        STENCIL_INCR_WRAP = 0,
        STENCIL_DECR_WRAP = 1,
        STENCIL_KEEP = 2,
        STENCIL_INCR = 3,
        STENCIL_DECR = 4,
        STENCIL_REPLACE = 5,
        STENCIL_ZERO = 6,
        STENCIL_INVERT = 7,
        STENCILOP_CURRENT = 8
    };
    enum BlendFunc {
        BLEND_SRC_ALPHA = 0,
        BLEND_ONE_MINUS_SRC_ALPHA = 1,
        BLEND_ONE = 2,
        BLEND_ZERO = 3,
        BLEND_SRC_COLOR = 4,
        BLEND_DST_COLOR = 5,
        BLEND_ONE_MINUS_SRC_COLOR = 6,
        BLEND_CURRENT = 7
    };
    enum BlendEq {
        BLENDEQ_MIN = 0,
        BLENDEQ_MAX = 1,
        BLENDEQ_ADD = 2,
        BLENDEQ_SUBTRACT = 3,
        BLENDEQ_REVERSE_SUBTRACT = 4,
        BLENDEQ_CURRENT = 5
    };
    // Unlike the comparison and blend enums, this one has no CURRENT value, so a caller must name
    // the face it wants.
    enum CullFace { CULL_FRONT = 0, CULL_BACK = 1, CULL_NONE = 2 };
    enum RenderMode { RENDER_SOLID = 0, RENDER_WIREFRAME = 1, RENDER_POINTS = 2, RENDER_CURRENT = 3 };
    enum CombineMode {
        TEX_REPLACE = 0,
        TEX_BLEND = 1,
        TEX_DECAL = 2,
        TEX_ADD = 3,
        TEX_MODULATE = 4,
        TEX_ADD_SIGNED = 5,
        TEX_SUBTRACT = 6,
        TEX_DOT3_RGB = 7,
        TEX_DOT3_RGBA = 8,
        TEX_CURRENT = 9
    };
    enum ShadeMode { SHADE_FLAT = 0, SHADE_SMOOTH = 1 };
    enum Buffer {
        BUFFER_NONE = 0,
        BUFFER_FRONT_LEFT = 1,
        BUFFER_FRONT_RIGHT = 2,
        BUFFER_BACK_LEFT = 3,
        BUFFER_BACK_RIGHT = 4,
        BUFFER_FRONT = 5,
        BUFFER_BACK = 6,
        BUFFER_LEFT = 7,
        BUFFER_RIGHT = 8,
        BUFFER_FRONT_AND_BACK = 9,
        BUFFER_CURRENT = 10,
        // Only the two ends of the colour buffer range are named. Buffer n is 11 + n, so the sixth
        // one (n = 5) is 16 and the last (n = 15) is 26; the values between must stay free.
        BUFFER_COLOR0 = 11,
        BUFFER_COLOR15 = 26
    };
    enum Primitive {
        LINES = 0,
        LINE_STRIP = 1,
        TRIANGLES = 2,
        TRIANGLE_STRIP = 3,
        TRIANGLE_FAN = 4,
        QUADS = 5,
        QUAD_STRIP = 6,
        POINTS = 7
    };

    // Sizes the light arrays in RenderState, so a light index must lie in 0 to 7.
    static constexpr int MAX_LIGHTS = 8;
    // Sizes both the cached texture units and the bound texture names, so the two arrays stay
    // index for index in step. It is a storage limit; what the driver offers is kept separately in
    // the texture counts.
    static constexpr int MAX_TEXTURE_UNITS = 8;

    // The stencil settings; equal when all nine values are.
    struct Stencil {
        // With a test that passes for every pixel and KEEP for all six operations, the defaults
        // leave the stencil buffer unchanged by drawing.
        std::int32_t stencilTest = STENCIL_ALWAYS_PASS;
        std::int32_t stencilReference = 0;
        std::int32_t stencilClear = 0;
        std::int32_t frontStencilFail = STENCIL_KEEP;
        std::int32_t frontDepthFail = STENCIL_KEEP;
        std::int32_t frontDepthPass = STENCIL_KEEP;
        std::int32_t backStencilFail = STENCIL_KEEP;
        std::int32_t backDepthFail = STENCIL_KEEP;
        std::int32_t backDepthPass = STENCIL_KEEP;
        // A field added to the struct must be added to this comparison too. Otherwise two settings
        // that differ only in that field count as equal, and a change to it can go unnoticed.
        bool operator==(const Stencil& o) const;
        bool operator!=(const Stencil& o) const { return !(*this == o); }
    };

    // One texture unit's settings; the texture compares by identity, the
    // matrix is stored row by row.
    struct TextureUnit {
        Vector4 texCoord = Vector4(0, 0, 0, 1);
        TextureRef texture;
        // Row order puts a translation in elements 3, 7 and 11. OpenGL's glLoadMatrix reads its 16
        // values column by column and expects it in 12, 13 and 14, so these values cannot be
        // handed to it unturned.
        float textureMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        CombineMode combineMode = TEX_MODULATE;
        float lodBias = 0;
        bool operator==(const TextureUnit& o) const;
        bool operator!=(const TextureUnit& o) const { return !(*this == o); }
    };

    // Everything the device caches, copied by value onto the state stack.
    struct RenderState {
        // The defaults for a viewport of width x height.
        RenderState(int width = 1, int height = 1);

        // Held by value, so every saved state carries its own copy of all eight lights, and the
        // caller's GLight object is not referred to from here.
        GLight lights[MAX_LIGHTS];
        bool lightEnabled[MAX_LIGHTS] = {};
        bool twoSidedLighting = false;
        Color4 ambient = Color4(0.25f, 0.25f, 0.25f, 1.0f);
        bool lighting = false;
        bool lightsChanged = true;
        Rect2D viewport;
        Rect2D clip;
        bool useClip = false;
        bool depthWrite = true;
        // glColorMask sets red, green, blue and alpha in one call, so a change to either this flag
        // or alphaWrite has to send both. With the defaults, drawing changes colour but leaves the
        // target's alpha as it was.
        bool colorWrite = true;
        bool alphaWrite = false;
        // An int and not a Buffer, which also suits the colour buffers between BUFFER_COLOR0 and
        // BUFFER_COLOR15 that have no enumerator of their own.
        int drawBuffer = BUFFER_BACK;
        FramebufferRef framebuffer;
        // LEQUAL accepts a fragment of equal depth, so the same geometry can be drawn again in a
        // further pass. With LESS the second pass would be rejected by the depths the first one
        // wrote.
        DepthTest depthTest = DEPTH_LEQUAL;
        AlphaTest alphaTest = ALPHA_ALWAYS_PASS;
        double alphaReference = 0;
        // 1 is the far end of the depth range, so after a clear the first fragment at any depth
        // from 0 to 1 passes the default LEQUAL test.
        double depthClear = 1;
        Color4 colorClear = Color4(0, 0, 0, 1);
        CullFace cullFace = CULL_BACK;
        Stencil stencil;
        // ONE and ZERO with ADD give source * 1 + target * 0, so by default the drawn colour
        // simply replaces what was there.
        BlendFunc srcBlend = BLEND_ONE;
        BlendFunc dstBlend = BLEND_ZERO;
        BlendEq blendEq = BLENDEQ_ADD;
        int shadeMode = SHADE_FLAT;
        double polygonOffset = 0;
        RenderMode renderMode = RENDER_SOLID;
        Color3 specular = Color3(0.8f, 0.8f, 0.8f);
        double shininess = 15;
        double lowDepthRange = 0;
        double highDepthRange = 1;
        double lineWidth = 1;
        double pointSize = 1;
        Color4 color = Color4(1, 1, 1, 1);
        Vector3 normal;
        // Starts at 8, one past the last valid index 7, so code that loops up to this value must
        // also stop at the array's end.
        int highestTextureUnitThatChanged = MAX_TEXTURE_UNITS;
        TextureUnit textureUnit[MAX_TEXTURE_UNITS];
        CoordinateFrame objectToWorldMatrix;
        CoordinateFrame cameraToWorldMatrix;
        // Derived from cameraToWorldMatrix and stored to save inverting it again. The two must be
        // set together, or geometry is placed with an outdated camera.
        CoordinateFrame cameraToWorldMatrixInverse;
        Matrix4 projectionMatrix;
        bool matrixChanged = true;
    };

    RenderDevice();
    ~RenderDevice();
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;

    // ---- Life cycle ----
    // Sets the device up on the window's current GL context; logs to `log`
    // when given. Always answers true.
    bool init(GWindow* window, Log* log);
    void setVideoMode();
    void resetState();
    void setGamma(double brightness, double power);
    // The ramp setGamma builds: 256 entries.
    static std::vector<std::uint16_t> gammaRamp(double brightness, double power);
    void cleanup();
    bool initialized() const { return initialized_; }
    bool closed() const { return closed_; }
    GWindow* window() const { return window_; }

    // The draw target's size: the bound framebuffer's, else the window's.
    int width() const;
    int height() const;
    void notifyResize(int width, int height);

    // ---- Frames ----
    void beginFrame();
    void endFrame();
    void setSwapBuffersAutomatically(bool b);
    bool swapBuffersAutomatically() const { return swapBuffersAutomatically_; }
    bool swapGLBuffersPending() const { return swapGLBuffersPending_; }
    int beginEndFrame() const { return beginEndFrame_; }
    // Smoothed over frames, as are the triangle figures below, so one slow frame moves the value
    // only part of the way. It is 0 until a frame has been measured.
    double getFrameRate() const { return emwaFrameRate_; }
    double getTriangleRate() const { return emwaTriangleRate_; }
    double getTrianglesPerFrame() const { return emwaTriangleCount_; }
    // Triangles sent since beginFrame.
    int getTriangleCount() const { return triangleCount_; }
    // The clock frames are timed with (seconds); null restores System's.
    static void setClock(double (*clock)());

    // ---- Clearing and reading ----
    void clear(bool color, bool depth, bool stencil);
    // The value has to come back from OpenGL, so the call waits for drawing already queued.
    // Calling it often within a frame is slow.
    float getDepthBufferValue(int x, int y) const;
    // Window coordinates of a point with the current GL matrices (y down).
    Vector4 project(const Vector4& v) const;
    Vector4 project(const Vector3& v) const;

    // ---- Immediate-mode primitives ----
    void beginPrimitive(Primitive p);
    // Valid only between beginPrimitive and endPrimitive. OpenGL attaches the current colour,
    // normal and texture coordinates to a vertex when it is sent, so those must be set before this
    // call.
    void sendVertex(const Vector2& v);
    void sendVertex(const Vector3& v);
    void sendVertex(const Vector4& v);
    void endPrimitive();
    // The primitive is needed because the same vertex count means different things: 6 vertices are
    // 2 separate triangles but 4 triangles in a strip or fan.
    void countTriangles(Primitive p, int vertexCount);

    // ---- Indexed primitives from vertex memory ----
    void beginIndexedPrimitives();
    // Array calls belong between beginIndexedPrimitives and endIndexedPrimitives, before the
    // sendIndices that reads them.
    void setVertexArray(const VAR& v);
    void setNormalArray(const VAR& v);
    void setTexCoordArray(int unit, const VAR& v);
    // `count` is the number of indices, not of triangles: 12 separate triangles need 36. The index
    // type limits the reachable vertices, here to 256 (0 to 255) and with 16 bits to 65536.
    void sendIndices(Primitive p, int count, const std::uint8_t* indices);
    void sendIndices(Primitive p, int count, const std::uint16_t* indices);
    void sendIndices(Primitive p, int count, const std::uint32_t* indices);
    void endIndexedPrimitives();
    MilestoneRef createMilestone(const std::string& name);
    // Place the milestone after the last sendIndices that reads the memory. A fence covers only
    // commands issued before it, so later draws would not be waited for.
    void setMilestone(const MilestoneRef& milestone);
    void waitForMilestone(const MilestoneRef& milestone);

    // ---- State ----
    void setViewport(const Rect2D& viewport);
    const Rect2D& getViewport() const { return state_.viewport; }
    void setClip2D(const Rect2D& clip);
    void setDepthWrite(bool b);
    void setColorWrite(bool b);
    void setAlphaWrite(bool b);
    bool depthWrite() const { return state_.depthWrite; }
    bool colorWrite() const { return state_.colorWrite; }
    bool alphaWrite() const { return state_.alphaWrite; }
    void setDrawBuffer(int buffer);
    void setShadeMode(int mode);
    void setDepthTest(DepthTest test);
    void setAlphaTest(AlphaTest test, double reference);
    // glStencilFunc takes the comparison and the reference together, so changing the reference
    // alone still has to resend the cached test, and the other way round.
    void setStencilConstant(int reference);
    void setStencilTest(StencilTest test);
    void setStencilOp(StencilOp fail, StencilOp zfail, StencilOp zpass);
    void setStencilOp(StencilOp frontFail, StencilOp frontZFail, StencilOp frontZPass, StencilOp backFail,
                      StencilOp backZFail, StencilOp backZPass);
    // Clear values are only stored settings; the buffers change at the next clear() that includes
    // them.
    void setStencilClearValue(int s);
    void setDepthClearValue(double d);
    void setColorClearValue(const Color4& c);
    // Leaving out `eq` selects ADD and does not keep the equation in force, so a caller using MIN,
    // MAX or SUBTRACT must pass it each time.
    void setBlendFunc(BlendFunc src, BlendFunc dst, BlendEq eq = BLENDEQ_ADD);
    void setRenderMode(RenderMode mode);
    void setCullFace(CullFace face);
    void setPolygonOffset(double offset);
    void setLineWidth(double width);
    void setPointSize(double size);
    void setSpecularCoefficient(const Color3& c);
    void setSpecularCoefficient(float s);
    void setShininess(float s);
    void enableLighting();
    void disableLighting();
    void setAmbientLightColor(const Color4& c);
    void setAmbientLightColor(const Color3& c);
    // Null turns the light off.
    void setLight(int i, const GLight* light);
    // Forwards to the pointer overload; a reference cannot be null, so this form cannot turn a
    // light off.
    void setLight(int i, const GLight& light) { setLight(i, &light); }
    void setColor(const Color4& c);
    void setColor(const Color3& c);
    void setNormal(const Vector3& n);
    void setTexCoord(int unit, const Vector4& v);
    void setTexCoord(int unit, const Vector3& v);
    void setTexCoord(int unit, const Vector2& v);
    void setTexture(int unit, const TextureRef& texture);
    void setTextureCombineMode(int unit, CombineMode mode);
    // 16 values row by row.
    void setTextureMatrix(int unit, const float* m);
    void setTextureMatrix(int unit, const CoordinateFrame& frame);
    void setTextureLODBias(int unit, float bias);
    void configureReflectionMap(int unit, const TextureRef& texture);
    // Sends the unit's settings to OpenGL again (the state stays as it is).
    void reapplyTextureUnit(int unit);
    // Sets the unit to its defaults through the setters: no texture,
    // MODULATE, identity matrix, bias 0, texture coordinate (0, 0, 0, 1).
    void resetTextureUnit(int unit);
    void setObjectToWorldMatrix(const CoordinateFrame& frame);
    void setCameraToWorldMatrix(const CoordinateFrame& frame);
    void setProjectionMatrix(const Matrix4& m);
    void setProjectionAndCameraMatrix(const GCamera& camera);
    // Also changes what width() and height() answer, so sizes read before this call may no longer
    // fit the draw target.
    void setFramebuffer(const FramebufferRef& framebuffer);
    // This and the two getters below return references into the cached state. The values behind
    // them change with later setters or popState, so copy the matrix to restore it by hand.
    const CoordinateFrame& getObjectToWorldMatrix() const { return state_.objectToWorldMatrix; }
    const CoordinateFrame& getCameraToWorldMatrix() const { return state_.cameraToWorldMatrix; }
    const Matrix4& getProjectionMatrix() const { return state_.projectionMatrix; }
    // The cached state (what OpenGL holds).
    const RenderState& state() const { return state_; }

    // ---- The state stack ----
    void pushState();
    void popState();
    // The window, the current viewport, pixel coordinates with (0, 0) at
    // the top left; ended with popState.
    void push2D();
    void push2D(const Rect2D& viewport);
    // The framebuffer is part of the saved state, so the matching popState brings back the
    // previous one along with the viewport and matrices.
    void push2D(const FramebufferRef& framebuffer, const Rect2D& viewport);
    int stateStackDepth() const { return static_cast<int>(stateStack_.size()); }

    // ---- Counters and facts ----
    int majorGLStateChanges() const { return majorGLStateChanges_; }
    int minorGLStateChanges() const { return minorGLStateChanges_; }
    int majorStateChanges() const { return majorStateChanges_; }
    int minorStateChanges() const { return minorStateChanges_; }
    int pushStateCalls() const { return pushStateCalls_; }
    int numTextureUnits() const { return numTextureUnits_; }
    int numTextures() const { return numTextures_; }
    int numTextureCoords() const { return numTextureCoords_; }
    double brightness() const { return brightness_; }
    double inverseBrightness() const { return inverseBrightness_; }
    const std::string& getCardDescription() const { return cardDescription_; }
    bool inPrimitive() const { return inPrimitive_; }
    bool inIndexedPrimitive() const { return inIndexedPrimitive_; }
    // The index is not checked; it must be in 0 to 7.
    unsigned int boundTexture(int unit) const { return boundTexture_[unit]; }

private:
    void setState(const RenderState& s);
    // OpenGL applies texture binding, environment and texture matrix calls to whichever unit is
    // active, so the unit must be selected before any of them.
    void selectTextureUnit(int unit);
    void applyStencilTest(int test, int reference);
    void setLight(int i, const GLight* light, bool force);
    // OpenGL transforms a light's position by the model-view matrix in force when the light is
    // sent. The same light therefore has to be sent again once the camera has moved, even though
    // its own values are unchanged.
    void sendLight(int i, const GLight& light);
    void sendTextureMatrix(int unit);
    // OpenGL has one model-view matrix for both frames: the camera's inverse times the object's
    // frame. With unrotated frames, an object at x = 5 and a camera at x = 2 put the object's
    // origin at x = 3.
    void loadModelView();
    // The pointer has lost its element type, so `type` must match the width of the indices or
    // OpenGL reads the wrong values.
    void sendIndicesOfType(Primitive p, int count, unsigned int type, const void* indices);
    void makeCurrentArea(const VAR& v);
    void swapNow();

    GWindow* window_ = nullptr;
    bool deleteWindow_ = false;
    Log* debugLog_ = nullptr;
    double brightness_ = 1;
    int beginEndFrame_ = 0;
    bool swapBuffersAutomatically_ = false;
    bool swapGLBuffersPending_ = false;
    double lastTime_ = 0;
    double emwaFrameRate_ = 0;
    Primitive currentPrimitive_ = LINES;
    int currentPrimitiveVertexCount_ = 0;
    // One area is remembered for the device, not one per array.
    VARAreaRef currentVARArea_;
    int triangleCount_ = 0;
    double emwaTriangleCount_ = 0;
    double emwaTriangleRate_ = 0;
    std::string cardDescription_;
    int majorGLStateChanges_ = 0;
    int minorGLStateChanges_ = 0;
    int majorStateChanges_ = 0;
    int minorStateChanges_ = 0;
    int pushStateCalls_ = 0;
    // Texture names by unit; 0 is OpenGL's default texture, so every unit starts with none of the
    // program's own.
    unsigned int boundTexture_[MAX_TEXTURE_UNITS] = {};
    bool inPrimitive_ = false;
    bool inIndexedPrimitive_ = false;
    int numTextureUnits_ = 0;
    int numTextures_ = 0;
    int numTextureCoords_ = 0;
    // Starts with the defaults for a 1 x 1 viewport, which are of no use for drawing until the
    // real size is set.
    RenderState state_;
    // Holds whole states by value. Pushing may move the elements, so a reference to a saved state
    // must not be kept across a push.
    std::vector<RenderState> stateStack_;
    double inverseBrightness_ = 1;
    bool initialized_ = false;
    bool closed_ = false;
    // Extension answers asked once, on first use.
    int blendMinMax_ = -1;
    // -1 means not asked yet, apart from 0 for no. Since -1 counts as true in a condition, the
    // answer must be fetched before the value is tested.
    int envAdd_ = -1, envCombine_ = -1, envDot3_ = -1;
};

}  // namespace V3D
