// The same float of four records side by side: the kernel's four-wide code
// reads the fields of four bodies (or connectors) into the lanes of SSE
// registers, lane l from record l, and writes them back. The operations
// are the lane type of the kernel's side-by-side templates (EightLanes is
// the other): each is one correctly rounded IEEE operation per lane.
#pragma once

#include <cstdint>

#include <emmintrin.h>
#include <xmmintrin.h>

namespace VNT {

struct FourLanes {
    typedef __m128 V;
    static constexpr int kLanes = 4;

    static V add(V a, V b) { return _mm_add_ps(a, b); }
    static V sub(V a, V b) { return _mm_sub_ps(a, b); }
    static V mul(V a, V b) { return _mm_mul_ps(a, b); }
    static V div(V a, V b) { return _mm_div_ps(a, b); }
    static V sqrt(V a) { return _mm_sqrt_ps(a); }
    static V bitAnd(V a, V b) { return _mm_and_ps(a, b); }
    static V bitOr(V a, V b) { return _mm_or_ps(a, b); }
    static V bitXor(V a, V b) { return _mm_xor_ps(a, b); }
    // mask ? yes : no, lane by lane (mask lanes all ones or all zeros).
    static V select(V mask, V yes, V no) { return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no)); }
    static V less(V a, V b) { return _mm_cmplt_ps(a, b); }
    static V greater(V a, V b) { return _mm_cmpgt_ps(a, b); }
    // Not (a >= b): true where either is NaN.
    static V notGreaterEqual(V a, V b) { return _mm_cmpnge_ps(a, b); }
    // a != b: true where either is NaN.
    static V notEqual(V a, V b) { return _mm_cmpneq_ps(a, b); }
    static V zero() { return _mm_setzero_ps(); }
    static V all(float f) { return _mm_set1_ps(f); }
    // Bit l: lane l's sign.
    static int mask(V v) { return _mm_movemask_ps(v); }
    // Aligned rows of kLanes values.
    static V load(const float* row) { return _mm_load_ps(row); }
    static V loadBits(const std::int32_t* row) {
        return _mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(row)));
    }
    static void store(float* row, V v) { _mm_store_ps(row, v); }

    // Turns four rows of four floats into four columns.
    static void transpose(__m128 v[4]) { _MM_TRANSPOSE4_PS(v[0], v[1], v[2], v[3]); }
    // out[k] holds float offset + k of record l in lane l.
    static void load(const float* const records[4], int offset, __m128 out[4]) {
        for (int l = 0; l < 4; ++l)
            out[l] = _mm_loadu_ps(records[l] + offset);
        transpose(out);
    }
    // The other way: record l's floats offset to offset + 3 are lane l of
    // v[0] to v[3].
    static void toRecords(const V v[4], __m128 out[4]) {
        for (int k = 0; k < 4; ++k)
            out[k] = v[k];
        transpose(out);
    }
    // The most floats loadRecords reads.
    static constexpr int kMaxRecordFloats = 18;
    // Floats 0 to count - 1 of each lane's record: out[k] holds float k of
    // records[l] in lane l; shared[0] says every lane has records[0]. Reads
    // four floats of a record where count is less than four.
    static void loadRecords(const float* const records[4], const bool* shared, int count, __m128* out) {
        int c = 0;
        if (shared[0]) {
            const float* p = records[0];
            for (; c + 4 <= count; c += 4)
                broadcastEach(_mm_loadu_ps(p + c), out + c);
            if (c < count) {
                const int start = count >= 4 ? count - 4 : 0;
                __m128 last[4];
                broadcastEach(_mm_loadu_ps(p + start), last);
                for (int k = c; k < count; ++k)
                    out[k] = last[k - start];
            }
            return;
        }
        for (; c + 4 <= count; c += 4)
            load(records, c, out + c);
        if (c < count) {
            const int start = count >= 4 ? count - 4 : 0;
            __m128 last[4];
            load(records, start, last);
            for (int k = c; k < count; ++k)
                out[k] = last[k - start];
        }
    }

private:
    // out[k] holds float k of v in every lane.
    static void broadcastEach(__m128 v, __m128 out[4]) {
        out[0] = _mm_shuffle_ps(v, v, 0x00);
        out[1] = _mm_shuffle_ps(v, v, 0x55);
        out[2] = _mm_shuffle_ps(v, v, 0xaa);
        out[3] = _mm_shuffle_ps(v, v, 0xff);
    }
};

}  // namespace VNT
