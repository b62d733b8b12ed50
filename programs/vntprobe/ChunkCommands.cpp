/*
 * Loads a place without a window, has its render chunks made, applies the requested property
 * changes and prints how many mesh and material builds those changes caused in each chunk. All
 * chunks are drawn once before the changes and once after, and the build counters are noted in
 * between, so the first builds do not count. Bad arguments and changes that cannot be made are
 * thrown as exceptions from wherever they are found and end in one handler, which prints the usage
 * and returns 2.
 */
#include "ChunkCommands.h"
#include "ProbeArgs.h"
#include "ProbeDocument.h"

#include "Rendering/chunks/ImageProxies.h"
#include "Rendering/chunks/PartProxy.h"
#include "Rendering/chunks/RenderView.h"
#include "Rendering/chunks/SceneManager.h"
#include "Rendering/chunks/WorkspaceChunks.h"
#include "Rendering/materials/RenderFactory.h"

#include "characters/registerCharacters.h"
#include "core/BrickColor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "world/model/DataModel.h"
#include "world/model/Workspace.h"
#include "world/parts/PartInstance.h"

#include <algorithm>
#include <iostream>
#include <map>
#include <stdexcept>

namespace VNT::Probe {

namespace {

const char kUsage[] = "usage: vntprobe chunks PLACE [--set NAME.PROP=VALUE]...\n";

// One --set option, split into its three parts. Changes are applied in the order given on the
// command line.
struct Change {
    std::string name, property, value;
};

struct Options {
    std::string place;
    std::vector<Change> changes;
};

Options parse(const std::vector<std::string>& args) {
    Options options;
    for (std::size_t at = 0; at < args.size(); ++at) {
        const std::string& arg = args[at];
        if (arg == "--set") {
            if (at + 1 >= args.size())
                throw std::invalid_argument("--set needs NAME.PROP=VALUE");
            const std::string& text = args[++at];
            const auto equals = text.find('=');
            // Takes the last dot before the first equals sign, so names may contain dots and
            // values may contain both characters. "A.B.Size=1.5" gives the name "A.B", the
            // property "Size" and the value "1.5". Without an equals sign the whole text is
            // searched, and the next test rejects it.
            const auto dot = text.substr(0, equals).rfind('.');
            if (equals == std::string::npos || dot == std::string::npos || dot == 0)
                throw std::invalid_argument("--set takes NAME.PROP=VALUE: '" + text + "'");
            options.changes.push_back(
                {text.substr(0, dot), text.substr(dot + 1, equals - dot - 1), text.substr(equals + 1)});
        } else if (!arg.empty() && arg[0] == '-') {
            throw std::invalid_argument("unknown option " + arg);
        } else if (options.place.empty()) {
            options.place = arg;
        } else {
            throw std::invalid_argument("one place only");
        }
    }
    if (options.place.empty())
        throw std::invalid_argument("no place given");
    return options;
}

std::shared_ptr<Instance> findNamed(Workspace* workspace, const std::string& name) {
    // The search below covers only what is under the workspace, so the workspace itself needs its
    // own case.
    if (name == "Workspace")
        return shared_from(workspace);
    std::shared_ptr<Instance> found = workspace->findFirstChild(name, true);
    if (!found)
        throw std::invalid_argument("no instance named '" + name + "' in the workspace");
    return found;
}

// Sets one property from text and throws if that fails. Instances whose Parent is changed are
// added to keep, which must outlive the drawing that follows.
void apply(Workspace* workspace, const Change& change, std::vector<std::shared_ptr<Instance>>& keep) {
    std::shared_ptr<Instance> instance = findNamed(workspace, change.name);
    if (change.property == "Parent") {
        // Held here: an instance set to nil would otherwise go at once.
        keep.push_back(instance);
        // The word "nil" removes the parent, so it cannot name a target. The pointer returned by
        // findNamed lives until the call is over.
        instance->setParent(change.value == "nil" ? nullptr : findNamed(workspace, change.value).get());
        return;
    }
    // Brick colours by number as well as by name.
    if (auto* part = dynamic_cast<PartInstance*>(instance.get()))
        if (change.property == "BrickColor" && !change.value.empty() &&
            change.value.find_first_not_of("0123456789") == std::string::npos && change.value.size() < 6) {
            // At most five digits get here, so the conversion cannot overflow. Longer numbers,
            // names and empty text go to the general conversion below.
            part->setBrickColor(BrickColor(std::stoi(change.value)));
            return;
        }
    const auto& properties = instance->getDescriptor().properties;
    auto it = properties.findDescriptor(change.property.c_str());
    // An unknown property and a value that does not convert end in the same message.
    if (it == properties.end() || !(*it)->fromString(instance.get(), change.value))
        throw std::invalid_argument("cannot set " + change.property + " of " + change.name + " to '" + change.value +
                                    "'");
}

struct Counts {
    int mesh = 0, material = 0;
};

// Texture is tested before Decal, so a chunk that passes both casts is reported as a texture.
const char* kindOf(const ViewNew::PartChunk& chunk) {
    if (dynamic_cast<const ViewNew::Texture*>(&chunk))
        return "texture";
    if (dynamic_cast<const ViewNew::Decal*>(&chunk))
        return "decal";
    return "part";
}

// Image chunks answer with their image and not with the part that carries it. The pointer is not
// owned and may be null.
const Instance* instanceOf(const ViewNew::PartChunk& chunk) {
    if (auto* image = dynamic_cast<const ViewNew::ImageChunk*>(&chunk))
        return image->getImage().get();
    return chunk.getPart().get();
}

// Every chunk asks for its mesh and material, as a frame does.
void draw(const RenderBase::ChunkList& list) {
    // Loops over a copy, so that chunks added or removed while one builds cannot upset the
    // iteration.
    const RenderBase::ChunkList current = list;
    for (const auto& chunk : current) {
        chunk->getMesh();
        chunk->getMaterial();
    }
}

int chunks(const Options& options, std::ostream& out) {
    registerCharacters();
    ProbeDocument document;
    const std::shared_ptr<DataModel>& game = document.game();
    DataModel::Lock lock(game);
    Workspace* workspace = game->getWorkspace();
    document.load(options.place);
    RenderBase::ChunkList list;
    RenderBase::SimpleSceneManager sceneManager(list);
    RenderBase::RecordingRenderFactory factory;
    RenderBase::RenderView view(sceneManager, factory, nullptr);
    // Declared before the chunks and therefore destroyed after them, so detached instances outlast
    // the chunks that may refer to them.
    std::vector<std::shared_ptr<Instance>> keep;
    RenderBase::WorkspaceChunks made(workspace, view);
    draw(list);
    std::map<const RenderBase::Chunk*, Counts> loaded;
    // Notes the counters after the first draw; they are the baseline for the differences printed
    // below.
    for (const auto& chunk : list)
        if (auto* c = dynamic_cast<const ViewNew::PartChunk*>(chunk.get()))
            loaded[c] = {c->meshBuilds(), c->materialBuilds()};
    for (const Change& change : options.changes)
        apply(workspace, change, keep);
    draw(list);

    std::vector<std::string> lines;
    for (const auto& chunk : list) {
        auto* c = dynamic_cast<const ViewNew::PartChunk*>(chunk.get());
        if (!c)
            continue;
        // A chunk that appeared only through the changes has no entry, and the map supplies zeros,
        // so all its builds are counted.
        const Counts before = loaded[c];
        const Instance* instance = instanceOf(*c);
        const std::uint32_t key = c->getPart() ? ViewNew::renderSurfaceTypes(*c->getPart()) : 0;
        lines.push_back("chunk " + (instance ? instance->getName() : std::string("?")) + " kind=" + kindOf(*c) +
                        " key=" + std::to_string(key) + " meshBuilds=" + std::to_string(c->meshBuilds() - before.mesh) +
                        " materialBuilds=" + std::to_string(c->materialBuilds() - before.material) +
                        " radius=" + formatFloat(c->boundingRadius(), 6));
    }
    // Sorting makes the output independent of the order in which the chunks were made.
    std::sort(lines.begin(), lines.end());
    for (const std::string& line : lines)
        out << line << "\n";
    return 0;
}

}  // namespace

int runChunks(const std::vector<std::string>& args) {
    try {
        return chunks(parse(args), std::cout);
    } catch (const std::exception& e) {
        std::cerr << "vntprobe chunks: " << e.what() << "\n" << kUsage;
        return 2;
    }
}

}  // namespace VNT::Probe
