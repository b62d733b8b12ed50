// Compound "VNT_" documents: their content directory and the document after
// it, loaded as a place is, into an empty data model. An input that does not
// begin with the magic gets it in front, so every input reaches the
// compound reader.
#include "core/content/IContentProvider.h"
#include "core/Security.h"
#include "core/xml/SerializerV2.h"
#include "world/model/DataModel.h"
#include "world/model/GameSettings.h"
#include "world/registerWorld.h"

#include "fuzz/FuzzFolders.h"
#include "fuzz/ReusedDataModel.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

using namespace VNT;

namespace {

// Keeps content in memory; the reader has already held each size against
// the length of the file.
class MemoryContent : public IContentProvider {
public:
    std::unique_ptr<std::istream> getContent(const ContentId& id) override {
        auto it = contents.find(id.toString());
        if (it == contents.end())
            throw std::runtime_error("Unable to load " + id.toString());
        return std::make_unique<std::istringstream>(it->second);
    }
    ContentId storeEmbeddedContent(const std::string& id, std::istream& stream, std::uint32_t size) override {
        std::string bytes(size, '\0');
        if (size)
            stream.read(&bytes[0], size);
        contents.emplace(id, bytes);
        return ContentId(id);
    }

private:
    std::map<std::string, std::string> contents;
};

// Never destroyed: its data model outlives the run of every test input and
// must not be closed after the statics it uses are gone.
fuzzing::ReusedDataModel& games = *new fuzzing::ReusedDataModel;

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
    std::string file(reinterpret_cast<const char*>(data), size);
    if (file.compare(0, 4, "VNT_") != 0)
        file = "VNT_" + file;
    Security::Impersonator identity(1);
    const std::shared_ptr<DataModel>& game = games.acquire();
    {
        DataModel::Lock lock(game);
        std::istringstream in(file);
        MemoryContent content;
        try {
            SerializerV2().load(in, game.get(), content);
        } catch (const std::exception&) {
        }
    }
    games.release();
    return 0;
}
