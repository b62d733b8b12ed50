// Clipboard payloads as Paste reads them: bounded, parsed and made into
// unparented instances, or refused with an error.
#include "studio/frame/ClipboardVerbs.h"
#include "studio/frame/registerStudio.h"
#include "core/Security.h"

#include "fuzz/FuzzFolders.h"
#include "fuzz/ReusedDataModel.h"
#include "world/model/DataModel.h"
#include "world/model/Workspace.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

using namespace VNT;

namespace {
// Never destroyed, as in the place target: the pasted instances go into its
// workspace as Paste puts them into the place, and leave with its content.
fuzzing::ReusedDataModel& games = *new fuzzing::ReusedDataModel;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::userFolders();
    registerStudio();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Security::Impersonator identity(1);
    try {
        const Instances made =
            ClipboardFormat::readPayload(std::string_view(reinterpret_cast<const char*>(data), size));
        for (const auto& instance : made)
            if (instance->getParent())
                __builtin_trap();
        const std::shared_ptr<DataModel>& game = games.acquire();
        {
            DataModel::Lock lock(game);
            for (const auto& instance : made)
                instance->setParent(game->getWorkspace());
        }
        games.release();
    } catch (const std::exception&) {
    }
    return 0;
}
