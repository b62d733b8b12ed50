/*
 * Draws come from the installed source or, without one, the runtime's rand(), and are clamped so
 * that meshRandomInRange() stays within low..high.
 */
#include "Rendering/builders/MeshRandom.h"

#include "platform/win/CRuntime.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace VNT::ViewNew {
namespace {

MeshRandomSource& installed() {
    static MeshRandomSource source;
    return source;
}

}  // namespace

int meshRand() {
    const MeshRandomSource& source = installed();
    if (!source)
        return win::crt_rand();
    return std::min(std::max(source(), 0), win::CRT_RAND_MAX);
}

void setMeshRandomSource(MeshRandomSource source) { installed() = std::move(source); }

int meshRandomInRange(int low, int high) {
    const std::int64_t span = std::int64_t(high) - low + 1;
    // For 0..3 a draw of 16384 gives 2, while 32767 gives 4, which the min brings back to 3.
    const std::int64_t q = std::int64_t(meshRand()) * span / win::CRT_RAND_MAX;
    return int(std::min<std::int64_t>(q + low, high));
}

}  // namespace VNT::ViewNew
