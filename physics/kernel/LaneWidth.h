// Whether the kernel's side-by-side code runs eight lanes wide (AVX) or four
// (SSE, every x86-64). Both give the same results bit for bit: each lane
// goes through the same correctly rounded operations in the same order.
// Eight is the choice where the processor and the system support AVX, unless
// the environment variable VANTOR_PHYSICS_LANES is 4.
#pragma once

namespace VNT {

class LaneWidth {
public:
    // 8 or 4.
    static int get();
    // Whether eight lanes can run here.
    static bool eightAvailable();
    // Sets the width (tests run both); 8 where it cannot run gives 4.
    static void set(int lanes);
};

}  // namespace VNT

// Functions defined between these two compile for AVX (the templates of the
// eight-lane code too, when their header is first included in between).
// Only call them after LaneWidth::get() gave 8.
#if defined(__clang__)
#define VNT_AVX_BEGIN _Pragma("clang attribute push(__attribute__((target(\"avx\"))), apply_to = function)")
#define VNT_AVX_END _Pragma("clang attribute pop")
#else
#define VNT_AVX_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx\")")
#define VNT_AVX_END _Pragma("GCC pop_options")
#endif

// Declares a function compiled for AVX (its definition lies between
// VNT_AVX_BEGIN and VNT_AVX_END).
#define VNT_AVX_FUNCTION __attribute__((target("avx")))
