// placebench: speed of place loading and saving, and memory per part.
//
// Generates, in memory, a place of K parts: item 0 an anchored 512 x 1 x 512
// baseplate, items 1..K-1 bricks 4 x 1.2 x 2 standing in columns of two on a
// grid with pitch 5 in x and 3 in z, every other brick turned by 180 degrees
// about y, twelve typed properties each, indented with tabs. Then it measures
//   load    parse the text and build the parts, each as soon as its text
//           has been parsed (best of --repeat runs, into memory the process
//           already has mapped)
//   parse   the parse alone, into the element tree of the whole document
//           (build_ms is load_ms less this)
//   load_tree the whole document parsed into an element tree, then the
//           parts built from it and the tree freed, as places were loaded
//           before (load_ms includes freeing what the loader held too)
//   save    write the loaded parts back to text, straight from the parts,
//           into memory kept from save to save (best of --repeat);
//           save_tree_ms is the time of the same text through element
//           trees (the parts' trees, then the text), whose bytes must be
//           the same
//   peak    the highest resident bytes during the first load of the parts,
//           over those before it (load_peak_kb; the text is held before),
//           and what the loaded parts still hold once the load is done
//           (load_held_kb): the difference is the load's transient memory
//   memory  resident bytes per part of the same parts loaded into a data
//           model's workspace and joined, as the host loads a place, over
//           those of the empty data model
// and prints one line per size:
//   placebench items=10000 bytes=... load_ms=... load_mb_s=... parse_ms=...
//     parse_mb_s=... build_ms=... load_tree_ms=... load_page_faults=... save_ms=... save_mb_s=...
//     save_tree_ms=... save_page_faults=... save_bytes=... rss_per_part_bytes=...
//     load_peak_kb=... load_held_kb=... parts=... repeat=...
// MB = 10^6 bytes; load MB/s counts the bytes read, save MB/s those written.
// The page faults are those of the best run (fresh memory from the system
// costs about 12 us a page on some machines).
//
//     placebench [--items=10000] [--repeat=5] [--memory=0|1] [--phase=all|load|save]
//                [--write=PATH [--write-items=10000]] [--attributes=N]
//
// --phase=load or save times that alone, for a profiler (the other
// figures are then 0 or left out).
// --memory=0 leaves out the memory measure (and its line's figure is 0).
// --attributes=N instead times the load of one item with N attributes
//   (names attr0..attrN-1, made by hand or by a tool gone wrong), whose cost
//   must grow as N does, not as its square:
//   placebench attributes=100000 bytes=... load_ms=... parts=1 repeat=...
// --write writes the place form (the parts inside a Workspace item) that the
// host loads, for measuring the host's own memory.
#include "BenchHost.h"
#include "core/Instance.h"
#include "core/Name.h"
#include "core/xml/SerializerV2.h"
#include "core/xml/TextXmlParser.h"
#include "core/xml/TextXmlWriter.h"
#include "core/xml/XmlElement.h"
#include "platform/win/AtomicFile.h"
#include "platform/win/HelpAndVersion.h"
#include "world/model/DataModel.h"
#include "world/model/Workspace.h"
#include "world/registerWorld.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <sys/resource.h>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace VNT;

namespace {

typedef std::chrono::steady_clock Clock;

double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

struct Text {
    std::string s;
    void tabs(int n) { s.append(static_cast<std::size_t>(n), '\t'); }
    void add(const char* text) { s += text; }
    template <class... Args>
    void format(const char* pattern, Args... args) {
        char line[256];
        const int n = std::snprintf(line, sizeof line, pattern, args...);
        s.append(line, static_cast<std::size_t>(std::max(0, std::min<int>(n, sizeof line - 1))));
    }
    void real(int depth, const char* tag, const char* name, float v) {
        tabs(depth);
        if (name)
            format("<%s name=\"%s\">%.9g</%s>\n", tag, name, static_cast<double>(v), tag);
        else
            format("<%s>%.9g</%s>\n", tag, static_cast<double>(v), tag);
    }
};

struct Position {
    double x, y, z;
};

// Brick centres: columns of two with a 0.2 gap under each brick, one unit
// of space between neighbours, the grid centred on the origin.
std::vector<Position> brickLayout(int n) {
    std::vector<Position> out;
    const int perColumn = 2;
    const int columns = (n + perColumn - 1) / perColumn;
    const int nx = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(columns))));
    const int nz = nx > 0 ? (columns + nx - 1) / nx : 0;
    const double px = 5.0, pz = 3.0;
    const double x0 = -0.5 * (nx - 1) * px, z0 = -0.5 * (nz - 1) * pz;
    for (int i = 0; i < n; ++i) {
        const int column = i / perColumn, level = i % perColumn;
        const double bottom = 0.5 + 0.2 + level * (1.2 + 0.2);
        out.push_back({x0 + (column % nx) * px, bottom + 0.6, z0 + (column / nx) * pz});
    }
    return out;
}

// The parts of the place, each an "Item" at the depth.
void addParts(Text& w, int items, int depth) {
    static const int colors[] = {194, 21, 23, 24, 28, 1, 26, 199, 141, 107};
    const std::vector<Position> positions = brickLayout(items > 1 ? items - 1 : 0);
    std::uint32_t rng = 12345u;
    auto next = [&rng] {
        rng = rng * 1664525u + 1013904223u;
        return rng >> 8;
    };
    const int d = depth;
    for (int i = 0; i < items; ++i) {
        const bool base = i == 0;
        float x = 0, y = 0, z = 0, sx = 512, sy = 1, sz = 512;
        float c = 1, s = 0;
        if (!base) {
            const Position& p = positions[static_cast<std::size_t>(i - 1)];
            x = static_cast<float>(p.x), y = static_cast<float>(p.y), z = static_cast<float>(p.z);
            sx = 4, sy = 1.2f, sz = 2;
            if (i % 2 == 0) {
                c = std::cos(3.14159265f);
                s = std::sin(3.14159265f);
            }
        }
        const int color = base ? 199 : colors[next() % 10];
        w.tabs(d);
        w.format("<Item class=\"Part\" referent=\"VNT%d\">\n", i);
        w.tabs(d + 1);
        w.add("<Properties>\n");
        w.tabs(d + 2);
        w.format("<bool name=\"Anchored\">%s</bool>\n", base ? "true" : "false");
        w.tabs(d + 2);
        w.format("<int name=\"BrickColor\">%d</int>\n", color);
        w.tabs(d + 2);
        w.add("<CoordinateFrame name=\"CFrame\">\n");
        const float r[9] = {c, 0, s, 0, 1, 0, s == 0 ? 0.0f : -s, 0, c};
        w.real(d + 3, "X", nullptr, x);
        w.real(d + 3, "Y", nullptr, y);
        w.real(d + 3, "Z", nullptr, z);
        static const char* names[9] = {"R00", "R01", "R02", "R10", "R11", "R12", "R20", "R21", "R22"};
        for (int k = 0; k < 9; ++k)
            w.real(d + 3, names[k], nullptr, r[k]);
        w.tabs(d + 2);
        w.add("</CoordinateFrame>\n");
        w.tabs(d + 2);
        w.add("<bool name=\"CanCollide\">true</bool>\n");
        w.real(d + 2, "float", "Elasticity", 0.5f);
        w.real(d + 2, "float", "Friction", 0.3f);
        w.tabs(d + 2);
        w.format("<bool name=\"Locked\">%s</bool>\n", base ? "true" : "false");
        w.tabs(d + 2);
        w.format("<token name=\"Material\">%d</token>\n", base ? 256 : 272);
        w.tabs(d + 2);
        w.format("<string name=\"Name\">%s</string>\n", base ? "Baseplate" : "Part");
        w.real(d + 2, "float", "Reflectance", 0.0f);
        w.real(d + 2, "float", "Transparency", (next() % 8 == 0) ? 0.5f : 0.0f);
        w.tabs(d + 2);
        w.add("<Vector3 name=\"size\">\n");
        w.real(d + 3, "X", nullptr, sx);
        w.real(d + 3, "Y", nullptr, sy);
        w.real(d + 3, "Z", nullptr, sz);
        w.tabs(d + 2);
        w.add("</Vector3>\n");
        w.tabs(d + 1);
        w.add("</Properties>\n");
        w.tabs(d);
        w.add("</Item>\n");
    }
}

// The parts directly under the root, as the other benchmarks parse them.
std::string partsDocument(int items) {
    Text w;
    w.s.reserve(static_cast<std::size_t>(items) * 1200 + 256);
    w.add("<vantor version=\"4\">\n\t<External>null</External>\n\t<External>nil</External>\n");
    addParts(w, items, 1);
    w.add("</vantor>\n");
    return w.s;
}

// The parts inside the workspace, as a place file holds them.
std::string placeDocument(int items) {
    Text w;
    w.s.reserve(static_cast<std::size_t>(items) * 1300 + 512);
    w.add("<vantor version=\"4\">\n\t<External>null</External>\n\t<External>nil</External>\n");
    w.add("\t<Item class=\"Workspace\" referent=\"VNTW\">\n\t\t<Properties>\n");
    w.add("\t\t\t<string name=\"Name\">Workspace</string>\n\t\t</Properties>\n");
    addParts(w, items, 2);
    w.add("\t</Item>\n</vantor>\n");
    return w.s;
}

// One part whose item tag has `count` attributes besides its class.
std::string manyAttributesDocument(int count) {
    Text w;
    w.add("<vantor version=\"4\">\n\t<Item class=\"Part\"");
    for (int i = 0; i < count; ++i)
        w.add((" attr" + std::to_string(i) + "=\"" + std::to_string(i % 10) + "\"").c_str());
    w.add(">\n\t\t<Properties>\n\t\t\t<string name=\"Name\">Wide</string>\n\t\t</Properties>\n\t</Item>\n</vantor>\n");
    return w.s;
}

void measureAttributes(int count, int repeat) {
    const std::string doc = manyAttributesDocument(count);
    double best = 1e30;
    Instances instances;
    for (int rep = 0; rep <= repeat; ++rep) {  // run 0 warms up
        std::istringstream input(doc);
        instances.clear();
        const auto t0 = Clock::now();
        SerializerV2::loadInstances(input, instances);
        if (rep > 0)
            best = std::min(best, secondsSince(t0));
        if (instances.size() != 1) {
            std::fprintf(stderr, "placebench: loaded %zu of 1 parts\n", instances.size());
            std::exit(1);
        }
    }
    std::printf("placebench attributes=%d bytes=%zu load_ms=%.1f parts=1 repeat=%d\n", count, doc.size(), best * 1e3,
                repeat);
}

// Output into one string whose memory is kept from save to save, so that
// repeated saves measure the writer, not the first touch of fresh pages.
class StringSink : public std::streambuf {
public:
    explicit StringSink(std::string& text) : text(text) { setp(buffer, buffer + sizeof buffer); }
    ~StringSink() override { sync(); }

protected:
    int overflow(int c) override {
        sync();
        if (c != traits_type::eof()) {
            *pptr() = static_cast<char>(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override {
        text.append(pbase(), static_cast<std::size_t>(pptr() - pbase()));
        setp(buffer, buffer + sizeof buffer);
        return 0;
    }
    // Large writes go to the string at once, not through the buffer.
    std::streamsize xsputn(const char* bytes, std::streamsize count) override {
        sync();
        text.append(bytes, static_cast<std::size_t>(count));
        return count;
    }

private:
    std::string& text;
    char buffer[1 << 16];
};

long minorFaults() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

long residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    if (!(statm >> pages >> resident))
        return 0;
    return resident * sysconf(_SC_PAGESIZE);
}

// The peak of the resident bytes since the last reset (0 where the
// system does not say), and its reset to the present figure.
long peakResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 6, "VmHWM:") == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10) * 1024;
    return 0;
}
void resetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Resident bytes per part of a place loaded into a data model as the host
// loads it, over those of the empty data model, after the loader's
// temporary memory has gone back to the system.
double memoryPerPart(int items, long& parts) {
    const std::string place = placeDocument(items);
    // The empty data model's own memory is not the parts'.
    std::shared_ptr<DataModel> game = DataModel::create(false);
    malloc_trim(0);
    const long before = residentBytes();
    {
        DataModel::Lock lock(game);
        std::istringstream in(place);
        game->load(in);
        parts = 0;
        if (auto children = game->getWorkspace()->getChildren())
            parts = static_cast<long>(children->size());
    }
    malloc_trim(0);
    const long after = residentBytes();
    DataModel::close(game, true);
    return items > 0 ? static_cast<double>(after - before) / items : 0.0;
}

// The highest resident bytes while the parts of the document are loaded,
// over those before the load (the document's text is the caller's, held
// before and after), in a process that has not loaded before.
// held: the resident bytes once the load is done and the loader's freed
// memory has gone back to the system, over those before: what the parts
// keep (peak less held is what the load needed only while it ran).
long loadPeakBytes(const std::string& doc, long& held) {
    std::istringstream input(doc);
    Instances instances;
    malloc_trim(0);
    const long before = residentBytes();
    resetPeakResident();
    SerializerV2::loadInstances(input, instances);
    const long peak = peakResidentBytes();
    malloc_trim(0);
    const long after = residentBytes();
    held = after > before ? after - before : 0;
    return peak > before ? peak - before : 0;
}

// What the timed runs do: all three measures, or for profiling one of
// them alone (saving loads the parts once, in the warm-up run).
enum class Phase { All, Load, Save };

void measure(int items, int repeat, bool memory, Phase phase) {
    long parts = 0;
    const double perPart = memory ? memoryPerPart(items, parts) : 0.0;

    // Warm regime: freed memory stays with the process, so repeated runs
    // measure the loader itself, not the first touch of fresh pages.
    const std::string doc = partsDocument(items);
    long loadHeld = 0;
    const long loadPeak = loadPeakBytes(doc, loadHeld);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    const double mb = doc.size() / 1e6;
    double bestLoad = 1e30, bestParse = 1e30, bestSave = 1e30, bestTree = 1e30, bestTreeLoad = 1e30;
    std::size_t saveBytes = 0;
    std::string text, treeText;
    long loadPageFaults = 0, savePageFaults = 0;
    Instances instances;
    for (int rep = 0; rep <= repeat; ++rep) {  // run 0 warms up
        if (phase != Phase::Save || rep == 0) {
            std::istringstream parseInput(doc);
            auto t0 = Clock::now();
            if (phase == Phase::All) {
                TextXmlParser parser(parseInput.rdbuf());
                std::unique_ptr<XmlElement> root = parser.parse();
                if (rep > 0)
                    bestParse = std::min(bestParse, secondsSince(t0));
                // The whole tree parsed first, then read, then freed.
                instances.clear();
                std::istringstream treeInput(doc);
                t0 = Clock::now();
                {
                    std::unique_ptr<XmlElement> tree = TextXmlParser(treeInput.rdbuf()).parse();
                    SerializerV2::loadInstances(*tree, instances);
                }
                if (rep > 0)
                    bestTreeLoad = std::min(bestTreeLoad, secondsSince(t0));
            }

            std::istringstream input(doc);
            instances.clear();
            instances.reserve(static_cast<std::size_t>(items));
            const long faultsBefore = minorFaults();
            t0 = Clock::now();
            SerializerV2::loadInstances(input, instances);
            const double load = secondsSince(t0);
            const long faults = minorFaults() - faultsBefore;
            if (static_cast<int>(instances.size()) != items) {
                std::fprintf(stderr, "placebench: loaded %zu of %d parts\n", instances.size(), items);
                std::exit(1);
            }
            if (rep > 0) {
                if (load < bestLoad)
                    loadPageFaults = faults;
                bestLoad = std::min(bestLoad, load);
            }
        }
        if (phase == Phase::Load)
            continue;

        const long saveFaultsBefore = minorFaults();
        auto t0 = Clock::now();
        {
            text.clear();
            StringSink sink(text);
            std::ostream out(&sink);
            TextXmlWriter writer(out);
            SerializerV2::writeInstances(instances, writer);
        }
        const double save = secondsSince(t0);
        const long saveFaults = minorFaults() - saveFaultsBefore;
        saveBytes = text.size();

        if (rep > 0) {
            if (save < bestSave)
                savePageFaults = saveFaults;
            bestSave = std::min(bestSave, save);
        }
        if (phase == Phase::Save)
            continue;
        // The same document through element trees, as places were saved
        // before: it must give the same bytes.
        t0 = Clock::now();
        {
            std::unique_ptr<XmlElement> saved = SerializerV2::newRootElement();
            for (const auto& instance : instances)
                if (std::unique_ptr<XmlElement> element = instance->writeXml())
                    saved->addChild(std::move(element));
            treeText.clear();
            StringSink sink(treeText);
            std::ostream out(&sink);
            TextXmlWriter writer(out);
            writer.serialize(*saved);
        }
        const double tree = secondsSince(t0);
        if (treeText != text) {
            std::fprintf(stderr, "placebench: the saved text differs from that of the element trees\n");
            std::exit(1);
        }
        if (rep > 0)
            bestTree = std::min(bestTree, tree);
    }
    // Figures of runs that were left out are 0.
    auto unmeasured = [](double& best) {
        if (best == 1e30)
            best = 0;
    };
    unmeasured(bestLoad);
    unmeasured(bestParse);
    unmeasured(bestSave);
    unmeasured(bestTree);
    unmeasured(bestTreeLoad);
    auto rate = [](double mb, double seconds) { return seconds > 0 ? mb / seconds : 0.0; };
    std::printf("placebench items=%d bytes=%zu load_ms=%.3f load_mb_s=%.1f parse_ms=%.3f parse_mb_s=%.1f build_ms=%.3f "
                "load_tree_ms=%.3f load_page_faults=%ld "
                "save_ms=%.3f save_mb_s=%.1f save_tree_ms=%.3f save_page_faults=%ld save_bytes=%zu "
                "rss_per_part_bytes=%.0f load_peak_kb=%ld load_held_kb=%ld parts=%ld repeat=%d\n",
                items, doc.size(), 1e3 * bestLoad, rate(mb, bestLoad), 1e3 * bestParse, rate(mb, bestParse),
                1e3 * (bestLoad - bestParse), 1e3 * bestTreeLoad, loadPageFaults, 1e3 * bestSave,
                rate(saveBytes / 1e6, bestSave), 1e3 * bestTree, savePageFaults, saveBytes, perPart, loadPeak / 1024,
                loadHeld / 1024, parts, repeat);
    std::fflush(stdout);
}

// "--key=value" options; false for anything else.
bool option(const char* arg, const char* key, std::string& value) {
    const std::size_t n = std::strlen(key);
    if (std::strncmp(arg, key, n) != 0 || arg[n] != '=')
        return false;
    value = arg + n + 1;
    return true;
}

bool parseCount(const std::string& text, long low, long high, long& out) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < low || v > high)
        return false;
    out = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const char* usage = "usage: placebench [--items=10000[,N...]] [--repeat=5] [--memory=0|1] [--phase=all|load|save]\n"
                        "                  [--write=PATH [--write-items=10000]] [--attributes=N]\n"
                        "       placebench --help | --version\n";
    const int answered = win::answerHelpOrVersion(argc, argv, "placebench", usage, VANTOR_VERSION);
    if (answered >= 0)
        return answered;
    std::vector<long> sizes{10000};
    long repeat = 5, writeItems = 10000, attributes = 0;
    std::string write;
    bool memory = true;
    Phase phase = Phase::All;
    for (int i = 1; i < argc; ++i) {
        std::string value;
        if (option(argv[i], "--items", value)) {
            sizes.clear();
            std::stringstream list(value);
            std::string item;
            long n;
            while (std::getline(list, item, ','))
                if (parseCount(item, 1, 1000000, n))
                    sizes.push_back(n);
                else
                    return std::fprintf(stderr, "%s", usage), 2;
        } else if (option(argv[i], "--repeat", value)) {
            if (!parseCount(value, 1, 1000, repeat))
                return std::fprintf(stderr, "%s", usage), 2;
        } else if (option(argv[i], "--write-items", value)) {
            if (!parseCount(value, 1, 1000000, writeItems))
                return std::fprintf(stderr, "%s", usage), 2;
        } else if (option(argv[i], "--memory", value) && (value == "0" || value == "1")) {
            memory = value == "1";
        } else if (option(argv[i], "--phase", value) && (value == "all" || value == "load" || value == "save")) {
            phase = value == "all" ? Phase::All : value == "load" ? Phase::Load : Phase::Save;
        } else if (option(argv[i], "--attributes", value)) {
            if (!parseCount(value, 1, 10000000, attributes))
                return std::fprintf(stderr, "%s", usage), 2;
        } else if (option(argv[i], "--write", value)) {
            write = value;
        } else {
            return std::fprintf(stderr, "%s", usage), 2;
        }
    }
    std::printf("%s\n", bench::hostLine().c_str());
    registerWorld();
    if (!write.empty()) {
        const std::string place = placeDocument(static_cast<int>(writeItems));
        std::string error;
        if (!win::WriteFileAtomically(write, place, &error)) {
            std::fprintf(stderr, "placebench: cannot write %s (%s)\n", write.c_str(), error.c_str());
            return 1;
        }
        std::fprintf(stderr, "wrote %s (%ld parts, %zu bytes)\n", write.c_str(), writeItems, place.size());
    }
    if (attributes > 0) {
        measureAttributes(static_cast<int>(attributes), static_cast<int>(repeat));
        return 0;
    }
    for (long n : sizes)
        measure(static_cast<int>(n), static_cast<int>(repeat), memory, phase);
    return 0;
}
