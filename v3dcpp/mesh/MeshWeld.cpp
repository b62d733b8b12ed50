// Welding: vertices within a radius of an earlier output vertex are merged
// into it. A 32 x 32 x 32 grid over the input's bounding box lists, in each
// cell, every output vertex whose radius reaches the cell, so a lookup reads
// a single cell.
#include "V3D/MeshAlg.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace V3D {
namespace {

constexpr int kCells = 32;

// Within the fuzzy tolerance of zero, relative to the value's size.
bool fuzzyZero(float d) { return std::fabs(d) <= (std::fabs(d) + 1.0f) * 0.00001f; }

class WeldGrid {
public:
    WeldGrid(const Array<Vector3>& input, Array<Vector3>& output, double radius)
        : output_(output), radius_(radius), head_(kCells * kCells * kCells, -1), tail_(head_.size(), -1) {
        Vector3 hi;
        if (input.size() > 0) {
            lo_ = hi = input[0];
            for (int i = 1; i < input.size(); ++i) {
                lo_ = lo_.min(input[i]);
                hi = hi.max(input[i]);
            }
        }
        for (int a = 0; a < 3; ++a) {
            const float d = hi[a] - lo_[a];
            reciprocal_[a] = fuzzyZero(d) ? 1.0f : 1.0f / d;
        }
    }

    int findOrAdd(const Vector3& p) {
        int best = -1;
        float bestDistance = 0.0f;
        for (int e = head_[std::size_t(cellOf(p))]; e != -1; e = entries_[std::size_t(e)].next) {
            const int k = entries_[std::size_t(e)].vertex;
            const float d = (output_[k] - p).squaredLength();
            if (best < 0 || d < bestDistance) {
                best = k;
                bestDistance = d;
            }
        }
        if (best >= 0 && double(bestDistance) <= radius_ * radius_)
            return best;

        const int k = output_.size();
        output_.append(p);
        // Spread the new vertex over every cell its radius reaches, each once.
        int seen[27];
        int count = 0;
        const float r = float(radius_);
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dz = -1; dz <= 1; ++dz) {
                    const int c = cellOf(p + Vector3(float(dx), float(dy), float(dz)) * r);
                    if (std::find(seen, seen + count, c) != seen + count)
                        continue;
                    seen[count++] = c;
                    append(c, k);
                }
        return k;
    }

private:
    int cellOf(const Vector3& p) const {
        int c[3];
        for (int a = 0; a < 3; ++a) {
            const float f = std::floor((p[a] - lo_[a]) * reciprocal_[a] * float(kCells));
            // Clamped as a float first: a point far outside (or NaN) must not
            // overflow the conversion.
            c[a] = (f >= 0.0f) ? int(std::min(f, float(kCells - 1))) : 0;
        }
        return (c[0] * kCells + c[1]) * kCells + c[2];
    }

    // Adds vertex k at the end of cell c's list.
    void append(int c, int k) {
        const int e = int(entries_.size());
        entries_.push_back(Entry{k, -1});
        int& last = tail_[std::size_t(c)];
        if (last == -1)
            head_[std::size_t(c)] = e;
        else
            entries_[std::size_t(last)].next = e;
        last = e;
    }

    struct Entry {
        int vertex;
        int next;
    };

    Array<Vector3>& output_;
    double radius_;
    Vector3 lo_;
    Vector3 reciprocal_;
    // Each cell's list of output vertices, in the order they were added,
    // chained through entries_.
    std::vector<int> head_, tail_;
    std::vector<Entry> entries_;
};

}  // namespace

void MeshAlg::weld(const Array<Vector3>& input, Array<Vector3>& output, Array<int>& toNew, Array<int>& toOld,
                   double radius) {
    output.resize(0);
    WeldGrid grid(input, output, radius);
    for (int i = 0; i < input.size(); ++i)
        grid.findOrAdd(input[i]);
    toNew.resize(input.size());
    toOld.resize(output.size());
    for (int i = 0; i < input.size(); ++i) {
        toNew[i] = grid.findOrAdd(input[i]);
        // Every input found its vertex in the first pass, except one with a
        // NaN coordinate, which matches nothing and is added again.
        if (toNew[i] >= toOld.size())
            toOld.resize(toNew[i] + 1);
        toOld[toNew[i]] = i;
    }
}

}  // namespace V3D
