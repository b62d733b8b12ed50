/*
 * Places vertex arrays inside a shared memory area and hands them to OpenGL. Construction reserves
 * an aligned slice by advancing the area's allocation mark, then copies any source data through
 * upload, which set also uses for single elements. The area lives either in a buffer object or in
 * main memory, and the same stored pointer value serves both modes. A change of the area's
 * generation makes earlier arrays invalid.
 */
#include "GLV3D/VAR.h"

#include "GLV3D/GLCaps.h"
#include "GLV3D/GLFunctions.h"
#include "GLV3D/glhelpers.h"
#include "V3D/Vector2.h"
#include "V3D/Vector3.h"
#include "glv3dcpp/GLAssert.h"

// clang-format off
#include <GL/gl.h>
#include <GL/glext.h>
// clang-format on

#include <algorithm>
#include <cstring>

namespace V3D {
namespace {

const char* const kSource = "glv3dcpp/VAR";

}  // namespace

VAR::VAR() : _underlyingRepresentation(GL_FLOAT) {}

VAR::VAR(const void* source, int numElements, const VARAreaRef& area, unsigned int componentType, int elementSize)
    : _underlyingRepresentation(componentType) {
    GLV3D_ASSERT(!!area, "Bad VARArea", kSource);
    if (!area)
        return;
    _area = area;
    _numElements = numElements;
    _elementSize = elementSize;
    // Remembered so that valid can tell when the area has moved on to another generation and this
    // slice is no longer owned.
    _generation = area->currentGeneration();

    // Sizes are checked in 64 bits so that no product or sum wraps.
    const std::int64_t bytes = static_cast<std::int64_t>(numElements) * elementSize;
    const bool sane = numElements >= 0 && elementSize >= 0;
    std::int64_t offset = area->allocated_;
    std::int64_t padding = 0;
    if (numElements != 0) {
        const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(area->basePointer_) + area->allocated_;
        // Rounds the start up to a multiple of 8: a start of 20 gives 4 bytes of padding, while 24
        // gives 8 % 8 = 0. The outer modulo stops an aligned start from wasting 8 bytes.
        padding = static_cast<std::int64_t>((8 - start % 8) % 8);
        offset += padding;
    }
    const std::int64_t newAlignedSize = bytes + padding;
    // Padding counts against the free space: 3 elements of 12 bytes behind 4 bytes of padding need
    // 40 bytes, not 36.
    const bool fits = sane && newAlignedSize <= area->freeSize();
    GLV3D_ASSERT(sane, "A VAR cannot have a negative element count or size.", kSource);
    // Passes for negative input, so that case is reported once, by the assertion above.
    GLV3D_ASSERT(!sane || newAlignedSize <= area->freeSize(),
                 "VARArea too small to hold new VAR (possibly due to rounding to 8-byte boundaries).", kSource);
    if (!fits) {
        // Refused even when the check was declined: the VAR stays invalid
        // and nothing is written outside the area.
        _area.reset();
        _numElements = 0;
        _elementSize = 0;
        return;
    }
    _pointer = reinterpret_cast<std::uintptr_t>(area->basePointer_) + static_cast<std::uintptr_t>(offset);
    // An empty array keeps its area and generation but takes no space, not even padding.
    if (bytes == 0)
        return;
    // Padding is charged with the data, so the mark ends right after this array's last byte and
    // the next array aligns from there.
    area->allocated_ += static_cast<int>(newAlignedSize);
    area->peakAllocated_ = std::max(area->peakAllocated_, area->allocated_);
    // Without source data the space is only reserved (filled later by set).
    if (source)
        upload(source, 0, static_cast<int>(bytes));
}

VAR::VAR(const std::vector<Vector3>& source, const VARAreaRef& area)
    : VAR(source.data(), static_cast<int>(source.size()), area, GL_FLOAT, static_cast<int>(sizeof(Vector3))) {}

VAR::VAR(const std::vector<Vector2>& source, const VARAreaRef& area)
    : VAR(source.data(), static_cast<int>(source.size()), area, GL_FLOAT, static_cast<int>(sizeof(Vector2))) {}

// A zero pointer is acceptable for a buffer object, where it is an offset and the first array may
// start at 0. In other modes it is an address and must not be null.
bool VAR::valid() const {
    return _area && _area->currentGeneration() == _generation &&
           (VARArea::mode() == VARArea::VBO_MEMORY || _pointer != 0);
}

// Copies length bytes to offset, counted from the start of this array. It does no range checks, so
// callers must keep offset plus length within the reserved slice.
void VAR::upload(const void* source, int offset, int length) const {
    if (VARArea::mode() == VARArea::VBO_MEMORY) {
        const GLFunctions& gl = GLFunctions::current();
        // Saves the client vertex array state, which includes the array buffer binding, so the pop
        // below gives the caller back its own setup after the upload.
        gl.glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
        gl.glBindBufferARB(GL_ARRAY_BUFFER_ARB, _area->glBuffer());
        gl.glBufferSubDataARB(GL_ARRAY_BUFFER_ARB, static_cast<std::ptrdiff_t>(_pointer + offset), length, source);
        gl.glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
        gl.glPopClientAttrib();
    } else if (VARArea::mode() == VARArea::MAIN_MEMORY) {
        std::memcpy(reinterpret_cast<void*>(_pointer + offset), source, static_cast<std::size_t>(length));
    } else {
        GLV3D_ASSERT(false, "Fell through switch", kSource);
    }
}

// Exactly _elementSize bytes are read from element, whatever its real type, so the source must be
// at least that large. Calls on an invalid array or with an index out of range are ignored.
void VAR::set(int index, const void* element) {
    // Only inside the array and while its memory is still its own.
    if (!valid() || index < 0 || index >= _numElements)
        return;
    upload(element, index * _elementSize, _elementSize);
}

void VAR::set(int index, const Vector3& element) { set(index, static_cast<const void*>(&element)); }

void VAR::set(int index, const Vector2& element) { set(index, static_cast<const void*>(&element)); }

namespace {

// Derives the component count OpenGL expects: 12-byte elements of a 4-byte type give 3. A type of
// unknown size gives 0 instead of dividing by zero.
int components(const VAR& v) {
    const int size = glSizeOf(v.underlyingRepresentation());
    return size > 0 ? v.elementSize() / size : 0;
}

const void* glPointer(const VAR& v) { return reinterpret_cast<const void*>(v.pointer()); }

}  // namespace

// Binds no buffer itself. In buffer object mode the pointer is an offset, so the area's buffer
// must already be bound when this is called; the same holds for the two methods below.
void VAR::vertexPointer() const {
    const GLFunctions& gl = GLFunctions::current();
    gl.glEnableClientState(GL_VERTEX_ARRAY);
    gl.glVertexPointer(components(*this), _underlyingRepresentation, _elementSize, glPointer(*this));
}

// No component count is passed because OpenGL normals always have three.
void VAR::normalPointer() const {
    const GLFunctions& gl = GLFunctions::current();
    gl.glEnableClientState(GL_NORMAL_ARRAY);
    gl.glNormalPointer(_underlyingRepresentation, _elementSize, glPointer(*this));
}

// Without multitexture support, unit is ignored and the call affects the single texture coordinate
// array.
void VAR::texCoordPointer(int unit) const {
    const GLFunctions& gl = GLFunctions::current();
    const bool multitexture = GLCaps::supports_GL_ARB_multitexture() && gl.glClientActiveTextureARB;
    if (multitexture)
        gl.glClientActiveTextureARB(GL_TEXTURE0_ARB + unit);
    gl.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    gl.glTexCoordPointer(components(*this), _underlyingRepresentation, _elementSize, glPointer(*this));
    // Selects unit 0 again, so later texture coordinate calls that name no unit do not land on
    // this one.
    if (multitexture)
        gl.glClientActiveTextureARB(GL_TEXTURE0_ARB);
}

}  // namespace V3D
