// Text place documents, loaded as a place is: into a fresh data model,
// whose parts are then joined; the loaded game is saved again to memory.
#include "core/Security.h"
#include "core/xml/SerializerV2.h"
#include "core/xml/TextXmlWriter.h"
#include "core/xml/XmlElement.h"
#include "world/model/DataModel.h"
#include "world/model/Workspace.h"
#include "world/registerWorld.h"

#include "fuzz/FuzzFolders.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <sstream>
#include <string>

using namespace VNT;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::userFolders();
    registerWorld();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Security::Impersonator identity(1);
    std::shared_ptr<DataModel> game = DataModel::create(false);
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
        } catch (const std::exception&) {
            // A document that fails is refused; what matters is how.
        }
    }
    DataModel::close(game, true);
    return 0;
}
