// Benchmark of the physics world on the brick pile that the comparison
// programs of other engines use: an anchored 512 x 1 x 512 ground centred at
// the origin, N bricks 4 x 1.2 x 2 (mass 9.6) standing in columns of two with
// a 0.2 gap under each, columns on a grid of pitch 5 in x and 3 in z centred
// on the origin, friction 0.3, elasticity 0.1, gravity -196.2.
//
// Prints one line per configuration in the form `physicsbench key=value ...`
// with the keys of the other engines' programs (wall_per_sim_s, t_all_asleep,
// min_y, max_y, max_drift, ...), the heap bytes per brick and a hash of the
// final frames and velocities of the bricks, so that a change that alters a
// simulated result shows. bytes_per_brick_* count the blocks of operator new
// only; heap_per_brick_setup counts every block of the C allocator (the
// pooled arrays of the math library too), with the allocator's own headers,
// once the pile is built, and heap_per_brick_end the same when the run ends
// (with what the kernel keeps for its steps). The math library's pool for
// small blocks (about 8 MB) is made before anything is counted: every
// process has it, with or without a pile.
//
//   physicsbench [--n=100,1000,5000] [--dt=1/240,1/60] [--seconds=10] [--per-column=2] [--sleep=1]
//                [--threads=T]
//   physicsbench --settled [--n=10000] [--frames=100]
//   physicsbench --coincident [--n=1000,5000] [--frames=100]
//   physicsbench --unanchored [--n=100000] [--seconds=4]
//   physicsbench --movers [--n=8000] [--seconds=4] [--with-character]
//
// --sleep=0 keeps every brick awake (no brick may sleep). --dt is the world
// step handed to World::step; the kernel always steps at 240 Hz, so 1/60
// runs four kernel steps per world step. --settled drops the pile with
// sleeping on, waits until every brick sleeps and then times world steps of
// 1/30 s (one frame of the host). --coincident enters every brick at one
// place (each pair of bricks shares the broadphase cells), reports the time
// that takes and then times world steps of 1/30 s. --unanchored enters every
// brick anchored at one place, unanchors them all in one frame (as a hostile
// script does) and runs world steps of 1/30 s for --seconds of game time:
// game_per_wall is the game time over the wall time it took. --movers puts N
// bricks, one a column, each with a BodyVelocity and a BodyAngularVelocity of
// their default goals (rising at 2 studs a second, turning), into a game's
// workspace and runs its frames of 1/30 s (the world step and the Stepped
// event) for --seconds of game time, with the same game_per_wall;
// --with-character stands a character (a humanoid and its six parts) among
// them, whose hooks read its torso's forces in every substep. --threads sets the kernel's threads
// (default 0: the kernel chooses by measuring, threads_chosen=1; threads= is
// the count in use at the end, threads_most= the most it may use); the
// results do not depend on it.
#include "BenchHost.h"
#include "physics/geometry/Geometry.h"
#include "physics/kernel/Body.h"
#include "physics/kernel/Kernel.h"
#include "physics/Primitive.h"
#include "physics/stages/SleepStage.h"
#include "physics/World.h"
#include "platform/win/HelpAndVersion.h"
#include "V3D/System.h"
#include "core/Creatable.h"
#include "core/registerCore.h"
#include "characters/humanoid/Humanoid.h"
#include "characters/registerCharacters.h"
#include "world/model/DataModel.h"
#include "world/model/RunService.h"
#include "world/model/Workspace.h"
#include "world/movers/BodyAngularVelocity.h"
#include "world/movers/BodyVelocity.h"
#include "world/parts/ModelInstance.h"
#include "world/parts/PartInstance.h"
#include "world/registerWorld.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <malloc.h>
#include <memory>
#include <new>
#include <string>
#include <vector>

// Live heap bytes of the process, for the memory per brick. Every block
// carries its size in a header of 16 bytes (keeps the alignment of new).
namespace {
std::atomic<std::int64_t> liveBytes{0};
std::atomic<std::int64_t> liveBlocks{0};
constexpr std::size_t kHeader = 16;

void* countedAlloc(std::size_t size) {
    void* raw = std::malloc(size + kHeader);
    if (!raw)
        throw std::bad_alloc();
    *static_cast<std::size_t*>(raw) = size;
    liveBytes += static_cast<std::int64_t>(size);
    ++liveBlocks;
    return static_cast<char*>(raw) + kHeader;
}

void countedFree(void* p) {
    if (!p)
        return;
    void* raw = static_cast<char*>(p) - kHeader;
    liveBytes -= static_cast<std::int64_t>(*static_cast<std::size_t*>(raw));
    --liveBlocks;
    std::free(raw);
}
// Bytes the C allocator has handed out and not taken back, with its own
// headers but without the counting headers above.
std::int64_t allocatorBytes() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<std::int64_t>(m.uordblks) + static_cast<std::int64_t>(m.hblkhd) -
           static_cast<std::int64_t>(kHeader) * liveBlocks.load();
}
}  // namespace

void* operator new(std::size_t size) { return countedAlloc(size); }
void* operator new[](std::size_t size) { return countedAlloc(size); }
void operator delete(void* p) noexcept { countedFree(p); }
void operator delete[](void* p) noexcept { countedFree(p); }
void operator delete(void* p, std::size_t) noexcept { countedFree(p); }
void operator delete[](void* p, std::size_t) noexcept { countedFree(p); }

namespace {

typedef std::chrono::steady_clock Clock;

double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// --key=value options; a bare --flag means 1.
struct Options {
    std::vector<std::string> keys, values;
    bool bad = false;

    Options(int argc, char** argv, const std::vector<std::string>& allowed) {
        for (int i = 1; i < argc; ++i) {
            const std::string a = argv[i];
            if (a.compare(0, 2, "--") != 0) {
                bad = true;
                continue;
            }
            const std::size_t eq = a.find('=');
            const std::string key = a.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
            if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
                bad = true;
            keys.push_back(key);
            values.push_back(eq == std::string::npos ? "1" : a.substr(eq + 1));
        }
    }
    std::string text(const char* key, const char* fallback) const {
        for (std::size_t i = keys.size(); i-- > 0;)
            if (keys[i] == key)
                return values[i];
        return fallback;
    }
    // A number; "a/b" is a fraction. Anything else marks the options bad.
    double number(const std::string& item) {
        const std::size_t slash = item.find('/');
        char* end = nullptr;
        if (slash != std::string::npos) {
            const std::string top = item.substr(0, slash), bottom = item.substr(slash + 1);
            const double a = std::strtod(top.c_str(), &end);
            bad = bad || top.empty() || *end != '\0';
            const double b = std::strtod(bottom.c_str(), &end);
            bad = bad || bottom.empty() || *end != '\0' || !(b != 0.0);
            return b != 0.0 ? a / b : 0.0;
        }
        const double v = std::strtod(item.c_str(), &end);
        bad = bad || item.empty() || *end != '\0' || !std::isfinite(v);
        return v;
    }
    std::vector<double> list(const char* key, const char* fallback) {
        std::vector<double> out;
        const std::string s = text(key, fallback);
        std::size_t p = 0;
        while (p <= s.size()) {
            std::size_t c = s.find(',', p);
            if (c == std::string::npos)
                c = s.size();
            if (c > p)
                out.push_back(number(s.substr(p, c - p)));
            p = c + 1;
        }
        return out;
    }
};

const char kUsage[] =
    "usage: physicsbench [--n=100,1000,5000] [--dt=1/240,1/60] [--seconds=10] [--per-column=2] [--sleep=1]\n"
    "       physicsbench --settled [--n=10000] [--frames=100]\n"
    "       physicsbench --coincident [--n=1000,5000] [--frames=100]\n"
    "       physicsbench --unanchored [--n=100000] [--seconds=4]\n"
    "       physicsbench --movers [--n=8000] [--seconds=4] [--with-character]\n"
    "       physicsbench --help | --version\n"
    "       --threads=T: the kernel's threads (0: its own choice, by timing its steps)\n";

struct Pos {
    double x, y, z;
};

// Brick centres: columns of perColumn on a square-ish grid centred on the origin.
std::vector<Pos> layout(int n, int perColumn) {
    std::vector<Pos> out;
    const int columns = (n + perColumn - 1) / perColumn;
    const int nx = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(columns))));
    const int nz = (columns + nx - 1) / nx;
    const double px = 5.0, pz = 3.0;
    const double x0 = -0.5 * (nx - 1) * px, z0 = -0.5 * (nz - 1) * pz;
    for (int i = 0; i < n; ++i) {
        const int col = i / perColumn, level = i % perColumn;
        const double bottom = 0.5 + 0.2 + level * (1.2 + 0.2);
        out.push_back({x0 + (col % nx) * px, bottom + 0.6, z0 + (col / nx) * pz});
    }
    return out;
}

struct Pile {
    VNT::World world;
    std::vector<std::unique_ptr<VNT::Primitive>> parts;  // the ground first
    std::vector<Pos> start;

    Pile(int n, int perColumn, bool sleep, int threads) : start(layout(n, perColumn)) {
        if (threads > 0)
            world.getKernel()->setThreads(threads, 1024);
        parts.reserve(static_cast<std::size_t>(n) + 1);
        add(V3D::Vector3(512, 1, 512), V3D::Vector3(0, 0, 0), true, true);
        for (const Pos& p : start)
            add(V3D::Vector3(4, 1.2f, 2), V3D::Vector3(float(p.x), float(p.y), float(p.z)), false, sleep);
    }
    ~Pile() {
        for (auto& p : parts)
            world.removePrimitive(p.get());
    }
    void add(const V3D::Vector3& size, const V3D::Vector3& at, bool anchored, bool canSleep) {
        parts.emplace_back(new VNT::Primitive(VNT::Geometry::BLOCK));
        VNT::Primitive* p = parts.back().get();
        p->setSize(size);
        p->setFriction(0.3f);
        p->setElasticity(0.1f);
        p->setAnchor(anchored);
        p->setCanSleep(canSleep);
        p->setCoordinateFrame(V3D::CoordinateFrame(at));
        world.insertPrimitive(p);
    }
    int asleep() const {
        int count = 0;
        for (std::size_t i = 1; i < parts.size(); ++i)
            count += world.isAwake(parts[i].get()) ? 0 : 1;
        return count;
    }
    int bricks() const { return static_cast<int>(parts.size()) - 1; }
};

// FNV-1a over the bit patterns of every brick's frame and velocity.
std::uint64_t hashBricks(Pile& pile) {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](float f) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        for (int k = 0; k < 4; ++k) {
            h ^= (bits >> (8 * k)) & 0xffu;
            h *= 1099511628211ull;
        }
    };
    for (std::size_t i = 1; i < pile.parts.size(); ++i) {
        VNT::Body* b = pile.parts[i]->getBody();
        const VNT::PV& pv = b->getPV();
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                mix(pv.coordinateFrame.rotation[r][c]);
        for (int a = 0; a < 3; ++a)
            mix(pv.coordinateFrame.translation[a]);
        for (int a = 0; a < 3; ++a)
            mix(pv.velocity.linear[a]);
        for (int a = 0; a < 3; ++a)
            mix(pv.velocity.angular[a]);
    }
    return h;
}

std::string dtLabel(double dt) {
    const double hz = 1.0 / dt;
    char buf[64];
    if (std::fabs(hz - std::round(hz)) < 1e-6)
        std::snprintf(buf, sizeof buf, "1/%d", static_cast<int>(std::round(hz)));
    else
        std::snprintf(buf, sizeof buf, "%g", dt);
    return buf;
}

void run(int n, double dt, double seconds, int perColumn, bool sleep, int threads) {
    const std::int64_t heapBefore = liveBytes.load();
    const std::int64_t allocatorBefore = allocatorBytes();
    const Clock::time_point setupStart = Clock::now();
    Pile pile(n, perColumn, sleep, threads);
    const double setup = secondsSince(setupStart);
    const std::int64_t heapSetup = liveBytes.load() - heapBefore;
    const std::int64_t allocatorSetup = allocatorBytes() - allocatorBefore;

    const long steps = std::lround(seconds / dt);
    const long sampleEvery = std::max(1L, std::lround(0.05 / dt));
    double wall = 0.0, stepMax = 0.0, tAllAsleep = -1.0, simulated = 0.0;
    std::int64_t heapPeak = heapSetup;
    const VNT::KernelWorkers::Usage usageBefore = pile.world.getKernel()->getWorkerUsage();
    for (long s = 0; s < steps; ++s) {
        const Clock::time_point t0 = Clock::now();
        simulated += pile.world.step(static_cast<float>(dt), false);
        const double w = secondsSince(t0);
        wall += w;
        stepMax = std::max(stepMax, w);
        if ((s + 1) % sampleEvery == 0) {
            heapPeak = std::max(heapPeak, liveBytes.load() - heapBefore);
            if (tAllAsleep < 0.0 && pile.asleep() == n)
                tAllAsleep = (s + 1) * dt;
        }
    }
    const std::int64_t allocatorEnd = allocatorBytes() - allocatorBefore;
    const VNT::KernelWorkers::Usage usageEnd = pile.world.getKernel()->getWorkerUsage();
    const double runSeconds = usageEnd.runSeconds - usageBefore.runSeconds;
    const std::int64_t chunks = usageEnd.chunks - usageBefore.chunks;
    double minY = 1e30, maxY = -1e30, maxDrift = 0.0;
    for (int i = 0; i < n; ++i) {
        const V3D::Vector3 at = pile.parts[i + 1]->getCoordinateFrame().translation;
        minY = std::min(minY, double(at.y));
        maxY = std::max(maxY, double(at.y));
        maxDrift = std::max(maxDrift, std::hypot(double(at.x) - pile.start[i].x, double(at.z) - pile.start[i].z));
    }
    std::printf(
        "physicsbench n=%d dt=%s steps=%ld sim_s=%g wall_s=%.4f wall_per_sim_s=%.5f step_ms_avg=%.4f "
        "step_ms_max=%.3f asleep=%d/%d t_all_asleep=%.2f min_y=%.3f max_y=%.3f max_drift=%.3f sleep=%d "
        "kernel_steps=%d contacts=%d touching=%d connectors=%d threads=%d threads_most=%d threads_chosen=%d "
        "bytes_per_brick_setup=%.0f "
        "bytes_per_brick_peak=%.0f heap_per_brick_setup=%.0f heap_per_brick_end=%.0f setup_s=%.3f runs_per_step=%.1f "
        "serial_share=%.3f wait_share=%.3f helper_chunk_share=%.3f hash=%016llx\n",
        n, dtLabel(dt).c_str(), steps, simulated, wall, wall / simulated, 1e3 * wall / steps, 1e3 * stepMax,
        pile.asleep(), n, tAllAsleep, minY, maxY, maxDrift, sleep ? 1 : 0, pile.world.getStepCounter(),
        pile.world.getNumContacts(), pile.world.getMetric(2), pile.world.getKernel()->getNumConnectors(),
        pile.world.getKernel()->getThreadCount(), pile.world.getKernel()->getMostThreads(),
        pile.world.getKernel()->choosesThreads() ? 1 : 0, double(heapSetup) / n, double(heapPeak) / n,
        double(allocatorSetup) / n, double(allocatorEnd) / n, setup,
        double(usageEnd.runs - usageBefore.runs) / std::max(1L, steps), wall > 0.0 ? 1.0 - runSeconds / wall : 0.0,
        wall > 0.0 ? (usageEnd.waitSeconds - usageBefore.waitSeconds) / wall : 0.0,
        chunks > 0 ? double(usageEnd.helperChunks - usageBefore.helperChunks) / double(chunks) : 0.0,
        static_cast<unsigned long long>(hashBricks(pile)));
    std::fflush(stdout);
}

// A settled pile: the time of one host frame (a world step of 1/30 s).
void settled(int n, int frames, int perColumn, int threads) {
    const std::int64_t heapBefore = liveBytes.load();
    Pile pile(n, perColumn, true, threads);
    // The bricks join the sleep stage in the first step; until then none counts as awake.
    int waited = 0;
    do {
        pile.world.step(1.0f / 30.0f, false);
        ++waited;
    } while (pile.asleep() < n && waited < 30 * 60);
    const std::int64_t heap = liveBytes.load() - heapBefore;
    double wall = 0.0, frameMax = 0.0;
    for (int f = 0; f < frames; ++f) {
        const Clock::time_point t0 = Clock::now();
        pile.world.step(1.0f / 30.0f, false);
        const double w = secondsSince(t0);
        wall += w;
        frameMax = std::max(frameMax, w);
    }
    std::printf("physicsbench settled n=%d frames=%d settle_frames=%d asleep=%d/%d frame_ms_avg=%.4f "
                "frame_ms_max=%.3f bytes_per_brick=%.0f hash=%016llx\n",
                n, frames, waited, pile.asleep(), n, 1e3 * wall / frames, 1e3 * frameMax, double(heap) / n,
                static_cast<unsigned long long>(hashBricks(pile)));
    std::fflush(stdout);
}

// Bricks all at one place above the ground: the time to insert them (they
// share the broadphase cells; past a crowded cell's bound a newcomer gets
// no entry in that cell and pairs with none of its crowd) and then world
// steps of 1/30 s, with the heap they hold.
void coincident(int n, int frames, int threads) {
    const std::int64_t heapBefore = liveBytes.load();
    const Clock::time_point setupStart = Clock::now();
    Pile pile(0, 1, true, threads);
    for (int i = 0; i < n; ++i)
        pile.add(V3D::Vector3(4, 1.2f, 2), V3D::Vector3(0, 1.1f, 0), false, true);
    const double setup = secondsSince(setupStart);
    const std::int64_t heapSetup = liveBytes.load() - heapBefore;
    std::int64_t heapPeak = heapSetup;
    double wall = 0.0, frameMax = 0.0;
    for (int f = 0; f < frames; ++f) {
        const Clock::time_point t0 = Clock::now();
        pile.world.step(1.0f / 30.0f, false);
        const double w = secondsSince(t0);
        wall += w;
        frameMax = std::max(frameMax, w);
        heapPeak = std::max(heapPeak, liveBytes.load() - heapBefore);
    }
    std::printf("physicsbench coincident n=%d frames=%d setup_s=%.3f contacts=%d connectors=%d frame_ms_avg=%.2f "
                "frame_ms_max=%.2f heap_mb_setup=%.1f heap_mb_peak=%.1f\n",
                n, frames, setup, pile.world.getNumContacts(), pile.world.getKernel()->getNumConnectors(),
                1e3 * wall / frames, 1e3 * frameMax, double(heapSetup) / 1048576.0, double(heapPeak) / 1048576.0);
    std::fflush(stdout);
}

// Bricks anchored at one place, then all unanchored between two frames:
// the game time the world then runs for each second of wall time, with the
// most awake assemblies and the bricks still waiting at the end.
void unanchored(int n, double seconds, int threads) {
    Pile pile(0, 1, true, threads);
    const Clock::time_point setupStart = Clock::now();
    for (int i = 0; i < n; ++i)
        pile.add(V3D::Vector3(4, 1.2f, 2), V3D::Vector3(0, 1.1f, 0), true, true);
    pile.world.step(1.0f / 30.0f, false);
    const double setup = secondsSince(setupStart);
    const Clock::time_point start = Clock::now();
    for (std::size_t i = 1; i < pile.parts.size(); ++i)
        pile.parts[i]->setAnchor(false);
    const double unanchor = secondsSince(start);
    const int frames = std::max(1, static_cast<int>(std::lround(seconds * 30.0)));
    std::int64_t awakeMost = 0;
    for (int f = 0; f < frames; ++f) {
        pile.world.step(1.0f / 30.0f, false);
        awakeMost = std::max<std::int64_t>(awakeMost, pile.world.getSleepStage()->getNumAwake());
    }
    const double wall = secondsSince(start);
    const double game = frames / 30.0;
    std::printf("physicsbench unanchored n=%d setup_s=%.3f unanchor_s=%.3f game_s=%.3f wall_s=%.3f "
                "game_per_wall=%.3f awake_most=%lld waiting=%d\n",
                n, setup, unanchor, game, wall, game / wall, static_cast<long long>(awakeMost),
                pile.world.getNumWaiting());
    std::fflush(stdout);
}

// A character of six parts and a humanoid, its torso's centre at `at`.
void standCharacter(VNT::Workspace* workspace, const V3D::Vector3& at) {
    auto character = VNT::Creatable<VNT::Instance>::createInstance<VNT::ModelInstance>();
    character->setName("Character");
    auto limb = [&](const char* name, const V3D::Vector3& size, const V3D::Vector3& offset) {
        auto p = VNT::Creatable<VNT::Instance>::createInstance<VNT::PartInstance>();
        p->setName(name);
        p->setSize(size);
        p->setCoordinateFrame(V3D::CoordinateFrame(at + offset));
        p->setParent(character.get());
    };
    limb("Torso", V3D::Vector3(2, 2, 1), V3D::Vector3(0, 0, 0));
    limb("Head", V3D::Vector3(2, 1, 1), V3D::Vector3(0, 1.5f, 0));
    limb("Left Arm", V3D::Vector3(1, 2, 1), V3D::Vector3(-1.5f, 0, 0));
    limb("Right Arm", V3D::Vector3(1, 2, 1), V3D::Vector3(1.5f, 0, 0));
    limb("Left Leg", V3D::Vector3(1, 2, 1), V3D::Vector3(-0.5f, -2, 0));
    limb("Right Leg", V3D::Vector3(1, 2, 1), V3D::Vector3(0.5f, -2, 0));
    auto humanoid = VNT::Creatable<VNT::Instance>::createInstance<VNT::Humanoid>();
    humanoid->setParent(character.get());
    humanoid->buildJoints();
    character->setParent(workspace);
}

// Bricks driven by two movers each in a game's workspace, as a script makes
// them: the game time its frames run for each second of wall time, the most
// awake assemblies and how many bricks rise at their goal's speed at the end.
void movers(int n, double seconds, int threads, bool withCharacter) {
    VNT::registerCore();
    VNT::registerWorld();
    VNT::registerCharacters();
    const Clock::time_point setupStart = Clock::now();
    std::shared_ptr<VNT::DataModel> game = VNT::DataModel::create(false);
    VNT::Workspace* workspace = game->getWorkspace();
    VNT::World* world = workspace->getWorld();
    if (threads > 0)
        world->getKernel()->setThreads(threads, 1024);
    auto part = [workspace](const V3D::Vector3& size, const V3D::Vector3& at, bool anchored) {
        auto p = VNT::Creatable<VNT::Instance>::createInstance<VNT::PartInstance>();
        p->setSize(size);
        p->setAnchored(anchored);
        p->setCoordinateFrame(V3D::CoordinateFrame(at));
        p->setParent(workspace);
        return p;
    };
    part(V3D::Vector3(512, 1, 512), V3D::Vector3(0, 0, 0), true);
    std::vector<std::shared_ptr<VNT::PartInstance>> bricks;
    // A square grid of pitch 6: turning bricks never reach their neighbours.
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    for (int i = 0; i < n; ++i) {
        const V3D::Vector3 at(6.0f * float(i % side - side / 2), 1.3f, 6.0f * float(i / side - side / 2));
        bricks.push_back(part(V3D::Vector3(4, 1.2f, 2), at, false));
        VNT::Creatable<VNT::Instance>::createInstance<VNT::BodyVelocity>()->setParent(bricks.back().get());
        VNT::Creatable<VNT::Instance>::createInstance<VNT::BodyAngularVelocity>()->setParent(bricks.back().get());
    }
    if (withCharacter)
        standCharacter(workspace, V3D::Vector3(0, 3.5f, 3));
    game->getRunService()->setRunState(VNT::RS_RUNNING);
    const double setup = secondsSince(setupStart);
    const int frames = std::max(1, static_cast<int>(std::lround(seconds * 30.0)));
    std::int64_t awakeMost = 0;
    const Clock::time_point start = Clock::now();
    const std::clock_t cpuStart = std::clock();
    for (int f = 0; f < frames; ++f) {
        game->step(1.0f / 30.0f);
        awakeMost = std::max<std::int64_t>(awakeMost, world->getSleepStage()->getNumAwake());
    }
    const double wall = secondsSince(start);
    const double cpu = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    const double gameSeconds = frames / 30.0;
    // How far the bricks rose on the whole against how far their goal takes
    // them (1: all the way; 0: they stayed where they were made).
    double rise = 0.0;
    for (const auto& b : bricks)
        rise += b->getCoordinateFrame().translation.y - 1.3;
    std::printf("physicsbench movers n=%d movers=%d character=%d setup_s=%.3f game_s=%.3f wall_s=%.3f "
                "game_per_wall=%.3f cpu_s=%.3f game_per_cpu=%.3f awake_most=%lld rise_share=%.3f\n",
                n, 2 * n, withCharacter ? 1 : 0, setup, gameSeconds, wall, gameSeconds / wall, cpu, gameSeconds / cpu,
                static_cast<long long>(awakeMost), rise / (2.0 * gameSeconds * n));
    std::fflush(stdout);
    VNT::DataModel::close(game, true);
}

}  // namespace

int main(int argc, char** argv) {
    const int answered = win::answerHelpOrVersion(argc, argv, "physicsbench", kUsage, VANTOR_VERSION);
    if (answered >= 0)
        return answered;
    Options options(argc, argv,
                    {"n", "dt", "seconds", "per-column", "sleep", "settled", "coincident", "unanchored", "movers",
                     "with-character", "frames", "threads"});
    const bool settledMode = options.text("settled", "0") != "0";
    const bool coincidentMode = options.text("coincident", "0") != "0";
    const bool unanchoredMode = options.text("unanchored", "0") != "0";
    const bool moversMode = options.text("movers", "0") != "0";
    const std::vector<double> ns = options.list("n", settledMode      ? "10000"
                                                     : coincidentMode ? "1000,5000"
                                                     : unanchoredMode ? "100000"
                                                     : moversMode     ? "8000"
                                                                      : "100,1000,5000");
    const std::vector<double> dts = options.list("dt", "1/240,1/60");
    const std::vector<double> seconds = options.list("seconds", unanchoredMode || moversMode ? "4" : "10");
    const std::vector<double> perColumn = options.list("per-column", "2");
    const std::vector<double> sleep = options.list("sleep", "1");
    const std::vector<double> frames = options.list("frames", "100");
    const std::vector<double> threads = options.list("threads", "0");
    bool bad = options.bad || seconds.size() != 1 || perColumn.size() != 1 || sleep.size() != 1 || frames.size() != 1 ||
               threads.size() != 1 || !(threads[0] >= 0.0 && threads[0] <= 64.0) ||
               !(seconds[0] > 0.0 && seconds[0] <= 3600.0) || !(perColumn[0] >= 1.0 && perColumn[0] <= 100.0) ||
               !(frames[0] >= 1.0 && frames[0] <= 100000.0);
    for (double n : ns)
        bad = bad || !(n >= 1.0 && n <= 1000000.0);
    for (double dt : dts)
        bad = bad || !(dt >= 1.0 / 240.0 - 1e-9 && dt <= 1.0);
    if (bad) {
        std::fprintf(stderr, "%s", kUsage);
        return 2;
    }
    std::printf("%s\n", bench::hostLine().c_str());
    VNT::World::setThrottle(VNT::World::Disabled);
    V3D::System::free(V3D::System::malloc(1));
    if (coincidentMode) {
        for (double n : ns)
            coincident(static_cast<int>(n), static_cast<int>(frames[0]), static_cast<int>(threads[0]));
        return 0;
    }
    if (unanchoredMode) {
        for (double n : ns)
            unanchored(static_cast<int>(n), seconds[0], static_cast<int>(threads[0]));
        return 0;
    }
    if (moversMode) {
        // Every game starts a sound system: the silent driver, no device.
        setenv("ALSOFT_DRIVERS", "null", 1);
        // The game host's mode: a world step behind the wall clock leaves
        // the connectors that may wait to later steps.
        VNT::World::setThrottle(VNT::World::DefaultAuto);
        for (double n : ns)
            movers(static_cast<int>(n), seconds[0], static_cast<int>(threads[0]),
                   options.text("with-character", "0") != "0");
        return 0;
    }
    if (settledMode) {
        for (double n : ns)
            settled(static_cast<int>(n), static_cast<int>(frames[0]), static_cast<int>(perColumn[0]),
                    static_cast<int>(threads[0]));
        return 0;
    }
    for (double dt : dts)
        for (double n : ns)
            run(static_cast<int>(n), dt, seconds[0], static_cast<int>(perColumn[0]), sleep[0] != 0.0,
                static_cast<int>(threads[0]));
    return 0;
}
