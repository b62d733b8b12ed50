// The lane type of the kernel's side-by-side templates for AVX: eight
// records side by side, lanes 0 to 3 in the low half of a register and 4 to
// 7 in the high half. Every operation is lane by lane what FourLanes does,
// so the two give the same bits. Include it only in a source that defines
// AVX functions (see LaneWidth.h), and call those only where
// LaneWidth::get() is 8.
#pragma once

#include "physics/kernel/FourLanes.h"
#include "physics/kernel/LaneWidth.h"

#include <cstdint>

#include <immintrin.h>

VNT_AVX_BEGIN

namespace VNT {

struct EightLanes {
    typedef __m256 V;
    static constexpr int kLanes = 8;

    static V add(V a, V b) { return _mm256_add_ps(a, b); }
    static V sub(V a, V b) { return _mm256_sub_ps(a, b); }
    static V mul(V a, V b) { return _mm256_mul_ps(a, b); }
    static V div(V a, V b) { return _mm256_div_ps(a, b); }
    static V sqrt(V a) { return _mm256_sqrt_ps(a); }
    static V bitAnd(V a, V b) { return _mm256_and_ps(a, b); }
    static V bitOr(V a, V b) { return _mm256_or_ps(a, b); }
    static V bitXor(V a, V b) { return _mm256_xor_ps(a, b); }
    static V select(V mask, V yes, V no) { return _mm256_or_ps(_mm256_and_ps(mask, yes), _mm256_andnot_ps(mask, no)); }
    // The predicates of SSE's cmplt, cmpgt, cmpnge and cmpneq.
    static V less(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_LT_OS); }
    static V greater(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_GT_OS); }
    static V notGreaterEqual(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_NGE_UQ); }
    static V notEqual(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_NEQ_UQ); }
    static V zero() { return _mm256_setzero_ps(); }
    static V all(float f) { return _mm256_set1_ps(f); }
    static int mask(V v) { return _mm256_movemask_ps(v); }
    static V load(const float* row) { return _mm256_load_ps(row); }
    static V loadBits(const std::int32_t* row) {
        return _mm256_castsi256_ps(_mm256_load_si256(reinterpret_cast<const __m256i*>(row)));
    }
    static void store(float* row, V v) { _mm256_store_ps(row, v); }

    static V join(__m128 low, __m128 high) { return _mm256_insertf128_ps(_mm256_castps128_ps256(low), high, 1); }
    // FourLanes::transpose in each half.
    static void transposeHalves(V v[4]) {
        const V t0 = _mm256_unpacklo_ps(v[0], v[1]), t1 = _mm256_unpacklo_ps(v[2], v[3]);
        const V t2 = _mm256_unpackhi_ps(v[0], v[1]), t3 = _mm256_unpackhi_ps(v[2], v[3]);
        v[0] = _mm256_shuffle_ps(t0, t1, 0x44);
        v[1] = _mm256_shuffle_ps(t0, t1, 0xee);
        v[2] = _mm256_shuffle_ps(t2, t3, 0x44);
        v[3] = _mm256_shuffle_ps(t2, t3, 0xee);
    }
    // out[k] holds float offset + k of record l in lane l.
    static void load(const float* const records[8], int offset, V out[4]) {
        for (int l = 0; l < 4; ++l)
            out[l] = join(_mm_loadu_ps(records[l] + offset), _mm_loadu_ps(records[l + 4] + offset));
        transposeHalves(out);
    }
    // Record l's floats offset to offset + 3 are lane l of v[0] to v[3].
    static void toRecords(const V v[4], __m128 out[8]) {
        V t[4] = {v[0], v[1], v[2], v[3]};
        transposeHalves(t);
        for (int l = 0; l < 4; ++l) {
            out[l] = _mm256_castps256_ps128(t[l]);
            out[l + 4] = _mm256_extractf128_ps(t[l], 1);
        }
    }
    // FourLanes::loadRecords for each half.
    static void loadRecords(const float* const records[8], const bool* shared, int count, V* out) {
        if (shared[0] && shared[1]) {
            const float* p = records[0];
            const float* q = records[4];
            int c = 0;
            for (; c + 4 <= count; c += 4)
                broadcastEach(join(_mm_loadu_ps(p + c), _mm_loadu_ps(q + c)), out + c);
            if (c < count) {
                const int start = count >= 4 ? count - 4 : 0;
                V last[4];
                broadcastEach(join(_mm_loadu_ps(p + start), _mm_loadu_ps(q + start)), last);
                for (int k = c; k < count; ++k)
                    out[k] = last[k - start];
            }
            return;
        }
        __m128 low[FourLanes::kMaxRecordFloats], high[FourLanes::kMaxRecordFloats];
        FourLanes::loadRecords(records, shared, count, low);
        FourLanes::loadRecords(records + 4, shared + 1, count, high);
        for (int k = 0; k < count; ++k)
            out[k] = join(low[k], high[k]);
    }

private:
    // out[k] holds float k of each half of v in that half.
    static void broadcastEach(V v, V out[4]) {
        out[0] = _mm256_permute_ps(v, 0x00);
        out[1] = _mm256_permute_ps(v, 0x55);
        out[2] = _mm256_permute_ps(v, 0xaa);
        out[3] = _mm256_permute_ps(v, 0xff);
    }
};

}  // namespace VNT

VNT_AVX_END
