/*
 * Checks how vertex arrays are placed inside a VARArea, both in main memory and in buffer objects.
 * An area hands out space from its start upwards, with data beginning at multiples of eight, and a
 * reset makes the arrays placed so far invalid. The storage mode is shared by the areas and
 * follows from the driver's extensions, so a driver is described and the mode reset before the
 * first area is created. Requests that cannot be met are reported as assertions, which
 * AssertionRecorder collects.
 */
#include "glv3dcpp/AssertionRecorder.h"
#include "glv3dcpp/HeadlessDevice.h"

#include "GLV3D/VAR.h"
#include "GLV3D/VARArea.h"
#include "V3D/Vector3.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using testing_gl::AssertionRecorder;
using V3D::VAR;
using V3D::VARArea;

// A driver without buffer objects, so areas live in main memory.
class MainMemoryVAR : public ::testing::Test {
protected:
    // The extension list lacks vertex buffer objects, which makes create choose MAIN_MEMORY.
    // Resetting the mode keeps a choice made in an earlier test from carrying over.
    void SetUp() override {
        testing_gl::describeDriver("GL_ARB_multitexture");
        recorder = std::make_unique<V3D::GLRecorder>();
        VARArea::resetModeForTesting();
    }
    // The areas go while the recorder still exists, because freeing them can issue OpenGL calls.
    // Resetting the capabilities last lets the next test describe another driver.
    void TearDown() override {
        VARArea::cleanupAllVARAreas();
        VARArea::resetModeForTesting();
        recorder.reset();
        V3D::GLCaps::resetForTesting();
    }
    std::unique_ptr<V3D::GLRecorder> recorder;
};

// Three elements of 12 bytes, 36 in all. The floats run from 1 to 9, so each value is its index
// plus one.
const std::vector<V3D::Vector3> kThree = {V3D::Vector3(1, 2, 3), V3D::Vector3(4, 5, 6), V3D::Vector3(7, 8, 9)};

TEST_F(MainMemoryVAR, ArraysStartOnMultiplesOfEightAndEmptyOnesTakeNothing) {
    const auto area = VARArea::create(128);
    ASSERT_EQ(VARArea::mode(), VARArea::MAIN_MEMORY);
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(area->basePointer()) % 8, 0u);
    const VAR first(kThree, area);
    EXPECT_EQ(area->allocatedSize(), 36);
    EXPECT_EQ(first.pointer(), reinterpret_cast<std::uintptr_t>(area->basePointer()));

    // With no bytes to place, the end at 36 is not rounded up to 40.
    const VAR empty(nullptr, 0, area, GL_FLOAT, 12);
    EXPECT_EQ(area->allocatedSize(), 36) << "no padding for an empty array";
    EXPECT_EQ(empty.pointer(), reinterpret_cast<std::uintptr_t>(area->basePointer()) + 36);

    const float one = 5;
    // The next multiple of eight after 36 is 40, and 4 bytes from there end at 44.
    const VAR second(&one, 1, area, GL_FLOAT, 4);
    EXPECT_EQ(second.pointer(), reinterpret_cast<std::uintptr_t>(area->basePointer()) + 40);
    EXPECT_EQ(area->allocatedSize(), 44);
    EXPECT_EQ(area->peakAllocatedSize(), 44);
    // The data were copied in.
    EXPECT_EQ(reinterpret_cast<const float*>(first.pointer())[4], 5.0f);
    EXPECT_EQ(*reinterpret_cast<const float*>(second.pointer()), 5.0f);
}

TEST_F(MainMemoryVAR, ResetInvalidatesEarlierArraysAndCountsGenerationsIn64Bits) {
    const auto area = VARArea::create(64);
    // This is the largest 32-bit value, so a 32-bit counter would wrap to 0 at the reset. It is
    // set before the array is made, because an array is valid only in the generation it was made
    // in.
    area->setGenerationForTesting(0xFFFFFFFFull);
    const VAR before(kThree, area);
    EXPECT_TRUE(before.valid());
    area->reset();
    EXPECT_FALSE(before.valid());
    EXPECT_EQ(area->allocatedSize(), 0);
    EXPECT_EQ(area->currentGeneration(), 0x100000000ull);
    EXPECT_EQ(area->peakAllocatedSize(), 36) << "the peak outlives the reset";
    const VAR after(kThree, area);
    EXPECT_TRUE(after.valid());
    // Both arrays have the same address, so the pointer cannot tell the stale one from the new
    // one; the generation does.
    EXPECT_EQ(after.pointer(), before.pointer());
}

TEST_F(MainMemoryVAR, AnArrayLargerThanTheSpaceLeftIsRefused) {
    const struct {
        int areaBytes;
        int firstElements;  // of 12 bytes, made first
        int elements;       // of 12 bytes, the one refused
    } cases[] = {
        {16, 0, 3},  // larger than the whole area
        {40, 3, 1},  // 4 bytes left
        {44, 3, 1},  // 8 bytes left, less than 4 bytes of padding and 12
    };
    for (const auto& c : cases) {
        AssertionRecorder reports;
        const auto area = VARArea::create(c.areaBytes);
        // With zero elements the first array is empty, so the 16-byte area is still unused when
        // the large one is tried.
        std::vector<V3D::Vector3> data(static_cast<std::size_t>(c.firstElements));
        const VAR first(data, area);
        const int allocated = area->allocatedSize();
        std::vector<V3D::Vector3> big(static_cast<std::size_t>(c.elements));
        // In the 44-byte area the first array ends at 36 and the next may start at 40, but 40 + 12
        // = 52 is past the end.
        const VAR refused(big, area);
        SCOPED_TRACE(c.areaBytes);
        EXPECT_FALSE(refused.valid());
        // A refused array takes nothing, not even its padding.
        EXPECT_EQ(area->allocatedSize(), allocated);
        ASSERT_EQ(AssertionRecorder::messages().size(), 1u);
        EXPECT_EQ(AssertionRecorder::messages()[0],
                  "glv3dcpp/VAR: VARArea too small to hold new VAR (possibly due to rounding to 8-byte boundaries).");
    }
}

TEST_F(MainMemoryVAR, NegativeSizesAreRefusedAndReported) {
    // In the last pair both factors are negative, yet their product is 16, which would fit.
    // Checking the product alone would let it through.
    const struct { int elements, elementSize; } cases[] = {{-1, 12}, {3, -12}, {-4, -4}};
    for (const auto& c : cases) {
        AssertionRecorder reports;
        const auto area = VARArea::create(64);
        const VAR v(kThree.data(), c.elements, area, GL_FLOAT, c.elementSize);
        EXPECT_FALSE(v.valid()) << c.elements << " x " << c.elementSize;
        EXPECT_EQ(area->allocatedSize(), 0);
        EXPECT_EQ(AssertionRecorder::messages().size(), 1u);
    }
}

TEST_F(MainMemoryVAR, AnArrayWithoutSourceReservesItsSpace) {
    const auto area = VARArea::create(64);
    // A null source with a positive count is not an empty array: 3 * 12 bytes are reserved for set
    // to fill later.
    VAR v(nullptr, 3, area, GL_FLOAT, 12);
    EXPECT_TRUE(v.valid());
    EXPECT_EQ(area->allocatedSize(), 36);
    v.set(2, V3D::Vector3(1, 2, 3));
    // Float 7 is the y of element 2, at 2 * 3 + 1.
    EXPECT_EQ(reinterpret_cast<const float*>(v.pointer())[7], 2.0f);
}

TEST_F(MainMemoryVAR, AnArrayWithoutAreaIsReportedAndInvalid) {
    AssertionRecorder reports;
    const VAR v(kThree.data(), 3, V3D::VARAreaRef(), GL_FLOAT, 12);
    EXPECT_FALSE(v.valid());
    EXPECT_EQ(AssertionRecorder::messages(), std::vector<std::string>{"glv3dcpp/VAR: Bad VARArea"});
}

TEST_F(MainMemoryVAR, SetWritesOneElementInsideTheArrayOnly) {
    const auto area = VARArea::create(64);
    VAR v(kThree, area);
    // Element 1 covers floats 3 to 5; its neighbours must keep their values.
    v.set(1, V3D::Vector3(-1, -2, -3));
    v.set(3, V3D::Vector3(9, 9, 9));   // past the end: ignored
    v.set(-1, V3D::Vector3(9, 9, 9));  // before the start: ignored
    const float* f = reinterpret_cast<const float*>(v.pointer());
    const std::vector<float> expected = {1, 2, 3, -1, -2, -3, 7, 8, 9};
    EXPECT_EQ(std::vector<float>(f, f + 9), expected);
}

TEST_F(MainMemoryVAR, CreateDropsAreasNobodyElseHolds) {
    // The registry is shared by the whole process, so the checks compare with the values found at
    // the start.
    const int before = VARArea::registeredCount();
    const int bytesBefore = VARArea::totalAllocatedBytes();
    auto kept = VARArea::create(32);
    // The registry holds a reference of its own, so this area outlives the dropped result until a
    // later create removes it. The total is 32 + 48 = 80 bytes now and 32 + 16 = 48 after the
    // third area.
    VARArea::create(48);  // released at once by the caller
    EXPECT_EQ(VARArea::registeredCount(), before + 2);
    EXPECT_EQ(VARArea::totalAllocatedBytes(), bytesBefore + 80);
    auto third = VARArea::create(16);
    EXPECT_EQ(VARArea::registeredCount(), before + 2) << "the unheld area is dropped first";
    EXPECT_EQ(VARArea::totalAllocatedBytes(), bytesBefore + 48);
}

// The fixture above describes a driver without buffer objects, so this test sets up and cleans up
// in its own body.
TEST(BufferObjectVAR, AreasAreBuffersAndArraysUploadAtAlignedOffsets) {
    testing_gl::describeDriver("GL_ARB_multitexture GL_ARB_vertex_buffer_object");
    V3D::GLRecorder recorder;
    VARArea::resetModeForTesting();
    {
        const auto area = VARArea::create(100, 1);
        EXPECT_EQ(VARArea::mode(), VARArea::VBO_MEMORY);
        // A buffer object has no address in main memory, so data reach it by upload at an offset
        // instead of a copy.
        EXPECT_EQ(area->basePointer(), nullptr);
        EXPECT_EQ(recorder.count("glBufferDataARB", {GL_ARRAY_BUFFER_ARB, 100, GL_DYNAMIC_DRAW_ARB}), 1)
            << recorder.text();
        EXPECT_EQ(recorder.calls().back().name, "glBindBufferARB");
        const VAR first(kThree, area);
        const float one = 1;
        const VAR second(&one, 1, area, GL_FLOAT, 4);
        // The layout matches the one in main memory: 36 bytes at 0, then 4 bytes at 40 after
        // padding.
        EXPECT_EQ(recorder.count("glBufferSubDataARB", {GL_ARRAY_BUFFER_ARB, 0, 36}), 1) << recorder.text();
        EXPECT_EQ(recorder.count("glBufferSubDataARB", {GL_ARRAY_BUFFER_ARB, 40, 4}), 1);
        EXPECT_TRUE(second.valid());
        recorder.clear();
    }
    // The area and its arrays went out of scope with the block above. The cleanup has to run while
    // the recorder is alive, so that the deletion is recorded.
    VARArea::cleanupAllVARAreas();
    EXPECT_EQ(recorder.count("glDeleteBuffersARB"), 1);
    VARArea::resetModeForTesting();
    V3D::GLCaps::resetForTesting();
}

}  // namespace
