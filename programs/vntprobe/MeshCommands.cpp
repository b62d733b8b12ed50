// vntprobe mesh SHAPE SX SY SZ [--surfaces S,S,S,S,S,S] [--levels] [--dump]
// vntprobe mesh file PATH [SX SY SZ] [--levels] [--dump]
// vntprobe mesh adjacency FILE
//
// Builds the whole-part mesh of a shape (box, brick, wedge, torso, sphere,
// cylinder, head) of the given size, or reads a text mesh file scaled by
// SX SY SZ (1 1 1 by default), and prints its finest level as
// "quads Q vertices V" ("triangles T ..." for a file), V counting distinct
// pool vertices. --surfaces gives the six faces' surfaces in the order
// right, top, back, left, bottom, front (smooth, studs, inlets, weld, glue
// or 0..4); --levels prints "levels N" and every level as "level K ...";
// --dump follows each level with its vertices, one line each:
// "vertex I position X Y Z normal X Y Z tex U V".
//
// "adjacency" welds the file's triangles and prints its edges:
// "interior I boundary B".
#include "MeshCommands.h"

#include "Rendering/brick/BrickMesh.h"
#include "Rendering/files/FileMesh.h"
#include "Rendering/mesh/Mesh.h"
#include "Rendering/shapes/CylinderAlongXMesh.h"
#include "Rendering/shapes/HeadMesh.h"
#include "Rendering/shapes/PBBMesh.h"
#include "Rendering/shapes/SphereMesh.h"
#include "Rendering/shapes/TorsoMesh.h"
#include "Rendering/shapes/WedgeMesh.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>

namespace VNT::Probe {
namespace {

using RenderBase::Mesh;
using RenderBase::MeshRef;

const char kUsage[] = "usage: vntprobe mesh SHAPE SX SY SZ [--surfaces S,S,S,S,S,S] [--levels] [--dump]\n"
                      "       vntprobe mesh file PATH [SX SY SZ] [--levels] [--dump]\n"
                      "       vntprobe mesh adjacency FILE\n"
                      "SHAPE: box brick wedge torso sphere cylinder head; surfaces right,top,back,left,bottom,front\n"
                      "of smooth studs inlets weld glue (or 0..4)\n";

int usage(const std::string& problem) {
    std::cerr << "vntprobe mesh: " << problem << "\n" << kUsage;
    return 2;
}

bool parseFloat(const std::string& text, float& value) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    return static_cast<bool>(in >> value) && in.peek() == std::char_traits<char>::eof();
}

bool parseSurfaces(const std::string& text, std::uint32_t& surfaces) {
    static const char* const names[] = {"smooth", "studs", "inlets", "weld", "glue"};
    std::istringstream in(text);
    std::string item;
    int face = 0;
    surfaces = 0;
    while (std::getline(in, item, ',')) {
        int type = -1;
        for (int k = 0; k < 5; ++k)
            if (item == names[k] || item == std::to_string(k))
                type = k;
        if (type < 0 || face >= 6)
            return false;
        surfaces |= std::uint32_t(type) << (3 * face++);
    }
    return face == 6;
}

MeshRef buildShape(const std::string& shape, const V3D::Vector3& size, std::uint32_t surfaces) {
    using namespace ViewNew;
    if (shape == "box")
        return std::make_shared<PBBMesh>(size, surfaces);
    if (shape == "brick")
        return BrickMesh::make(size, surfaces, BrickColor());
    if (shape == "wedge")
        return std::make_shared<WedgeMesh>(size, surfaces);
    if (shape == "torso")
        return std::make_shared<TorsoMesh>(size, surfaces);
    if (shape == "sphere")
        return std::make_shared<SphereMesh>(size, surfaces);
    if (shape == "cylinder")
        return std::make_shared<CylinderAlongXMesh>(size, surfaces);
    if (shape == "head")
        return std::make_shared<HeadMesh>(size, surfaces);
    return nullptr;
}

void printLevel(const Mesh::Level& level, const std::string& prefix, bool dump) {
    auto lock = Mesh::lockPool();
    std::set<int> distinct(level.indices.begin(), level.indices.end());
    const bool triangles = level.primitive == Mesh::kTriangles;
    std::cout << prefix << (triangles ? "triangles " : "quads ") << level.indices.size() / (triangles ? 3 : 4)
              << " vertices " << distinct.size() << "\n";
    if (!dump)
        return;
    std::set<int> shown;
    for (int index : level.indices) {
        if (!shown.insert(index).second)
            continue;
        const V3D::Vector3& p = Mesh::getVertex(index);
        const V3D::Vector3& n = Mesh::getNormal(index);
        const V3D::Vector2& t = Mesh::getTexCoord(index);
        char line[256];
        std::snprintf(line, sizeof line, "vertex %d position %.7g %.7g %.7g normal %.7g %.7g %.7g tex %.7g %.7g\n",
                      index, double(p.x), double(p.y), double(p.z), double(n.x), double(n.y), double(n.z), double(t.x),
                      double(t.y));
        std::cout << line;
    }
}

int adjacency(const std::vector<std::string>& args) {
    if (args.size() != 2)
        return usage("adjacency takes one FILE");
    ViewNew::FileMesh mesh;
    if (!mesh.loadFile(args[1], V3D::Vector3(1, 1, 1))) {
        std::cerr << "vntprobe mesh: cannot read " << args[1] << "\n";
        return 1;
    }
    mesh.computeShadowGeometry(mesh.levels[0]);
    int interior = 0, boundary = 0;
    for (int e = 0; e < mesh.shadow.edges.size(); ++e) {
        const V3D::MeshAlg::Edge& edge = mesh.shadow.edges[e];
        if (edge.faceIndex[0] == V3D::MeshAlg::NONE || edge.faceIndex[1] == V3D::MeshAlg::NONE)
            ++boundary;
        else
            ++interior;
    }
    std::cout << "interior " << interior << " boundary " << boundary << "\n";
    return 0;
}

}  // namespace

int runMesh(const std::vector<std::string>& args) {
    if (args.empty())
        return usage("no shape");
    if (args[0] == "adjacency")
        return adjacency(args);

    const bool file = args[0] == "file";
    std::size_t at = file ? 2 : 1;
    if (file && args.size() < 2)
        return usage("file needs a PATH");
    V3D::Vector3 size(1, 1, 1);
    const bool sizeGiven = args.size() >= at + 3 && args[at].rfind("--", 0) != 0;
    if (!file || sizeGiven) {
        if (args.size() < at + 3)
            return usage("a size needs three numbers");
        for (int k = 0; k < 3; ++k)
            if (!parseFloat(args[at + std::size_t(k)], size[k]))
                return usage("not a number: " + args[at + std::size_t(k)]);
        at += 3;
    }
    std::uint32_t surfaces = 0;
    bool levels = false, dump = false;
    for (; at < args.size(); ++at) {
        if (args[at] == "--levels")
            levels = true;
        else if (args[at] == "--dump")
            dump = true;
        else if (args[at] == "--surfaces" && at + 1 < args.size() && !file) {
            if (!parseSurfaces(args[++at], surfaces))
                return usage("six surfaces expected: " + args[at]);
        } else
            return usage("unknown option " + args[at]);
    }

    MeshRef mesh;
    if (file) {
        auto loaded = std::make_shared<ViewNew::FileMesh>();
        if (!loaded->loadFile(args[1], size)) {
            std::cerr << "vntprobe mesh: cannot read " << args[1] << "\n";
            return 1;
        }
        mesh = loaded;
    } else {
        mesh = buildShape(args[0], size, surfaces);
        if (!mesh)
            return usage("unknown shape " + args[0]);
    }
    if (!levels) {
        printLevel(*mesh->levels[0], "", dump);
        return 0;
    }
    std::cout << "levels " << mesh->levels.size() << "\n";
    for (std::size_t k = 0; k < mesh->levels.size(); ++k)
        printLevel(*mesh->levels[k], "level " + std::to_string(k) + " ", dump);
    return 0;
}

}  // namespace VNT::Probe
