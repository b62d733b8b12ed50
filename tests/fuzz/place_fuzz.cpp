// Text place documents, loaded as a place is: into an empty data model,
// whose parts are then joined; the loaded game is saved again to memory.
#include "core/Security.h"
#include "core/xml/SerializerV2.h"
#include "core/xml/TextXmlParser.h"
#include "core/xml/TextXmlWriter.h"
#include "core/xml/XmlElement.h"
#include "world/model/DataModel.h"
#include "world/model/GameSettings.h"
#include "world/model/Workspace.h"
#include "world/registerWorld.h"

#include "fuzz/FuzzFolders.h"
#include "fuzz/ReusedDataModel.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <cstdlib>
#include <sstream>
#include <string>

using namespace VNT;

namespace {
// Never destroyed: its data model outlives the run of every test input and
// must not be closed after the statics it uses are gone.
fuzzing::ReusedDataModel& games = *new fuzzing::ReusedDataModel;

// The instances of the document read item by item while it is parsed must
// be those read from the whole parsed tree, or both must fail alike.
void sameAsTheParsedTree(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto load = [&](bool streamed, std::string& saved) {
        Instances instances;
        std::string failure;
        try {
            std::istringstream in(text);
            if (streamed) {
                SerializerV2::loadInstances(in, instances);
            } else {
                TextXmlParser parser(in.rdbuf());
                std::unique_ptr<XmlElement> root = parser.parse();
                SerializerV2::loadInstances(*root, instances);
            }
        } catch (const std::exception& e) {
            failure = e.what();
        }
        std::ostringstream out;
        {
            TextXmlWriter writer(out);
            SerializerV2::writeInstances(instances, writer);
        }
        saved = out.str();
        return failure;
    };
    std::string fromTree, streamed;
    if (load(false, fromTree) != load(true, streamed) || fromTree != streamed)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::userFolders();
    registerWorld();
    // No data model of a run opens the sound device: opening and closing it
    // (and its mixer threads) cost far more than reading the document, and
    // the reader does not need it. Sound instances are still read and made.
    GameSettings::singleton()->soundEnabled = false;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Security::Impersonator identity(1);
    const std::shared_ptr<DataModel>& game = games.acquire();
    {
        DataModel::Lock lock(game);
        std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
        try {
            game->load(in);
            std::unique_ptr<XmlElement> root = SerializerV2::newRootElement();
            game->writeChildren(*root);
            std::ostringstream out;
            TextXmlWriter writer(out);
            writer.serialize(*root);
            // Whatever was read, saving it straight gives the bytes of the trees.
            std::ostringstream straight;
            {
                TextXmlWriter straightWriter(straight);
                SerializerV2::writeChildren(*game, straightWriter);
            }
            if (straight.str() != out.str())
                std::abort();
        } catch (const std::exception&) {
            // A document that fails is refused; what matters is how.
        }
    }
    games.release();
    sameAsTheParsedTree(data, size);
    return 0;
}
