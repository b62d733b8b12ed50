// Archive reading from arbitrary bytes: counts, strings (narrow and wide),
// class references, objects with back references, collections, variants
// and dates, in an order the input chooses. Every failure must be an
// archive exception; nothing may read past the end, allocate more than the
// input could hold, or leak.
#include "platform/mfc/archive/CArchive.h"
#include "platform/mfc/archive/CArchiveException.h"
#include "platform/mfc/base/RuntimeClassModule.h"
#include "platform/mfc/collections/TypedCollections.h"
#include "platform/mfc/files/CMemFile.h"
#include "platform/mfc/ole/COleDateTime.h"
#include "platform/mfc/ole/COleException.h"
#include "platform/mfc/ole/COleVariant.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <vector>

using namespace win;

namespace fuzz_archive {

// Every node alive, so that whatever the archive made is freed afterwards.
std::set<CObject*>& liveNodes() {
    static std::set<CObject*> nodes;
    return nodes;
}

class FuzzNode : public CObject {
    DECLARE_SERIAL(FuzzNode)
public:
    FuzzNode() { liveNodes().insert(this); }
    ~FuzzNode() override { liveNodes().erase(this); }
    void Serialize(CArchive& ar) override {
        // Nodes link to each other without owning: the set frees them.
        if (ar.IsLoading()) {
            ar >> name;
            link = ar.ReadObject(RUNTIME_CLASS(FuzzNode));
        }
    }
    CString name;
    CObject* link = nullptr;
};
IMPLEMENT_SERIAL(FuzzNode, CObject, VERSIONABLE_SCHEMA | 2)

}  // namespace fuzz_archive

using namespace fuzz_archive;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    RuntimeClassModule::application().add(RUNTIME_CLASS(FuzzNode));
    RuntimeClassModule::application().add(RUNTIME_CLASS(CStringArray));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The first byte picks the operations, three bits each, in turn.
    const std::uint8_t plan = data[0];
    std::vector<BYTE> bytes(data + 1, data + size);
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    {
        CArchive ar(&file, CArchive::load);
        try {
            for (int step = 0; step < 64; ++step) {
                switch ((plan >> (step % 3 * 3)) & 7) {
                case 0: ar.ReadCount(); break;
                case 1: {
                    CString text;
                    ar >> text;
                    break;
                }
                case 2: {
                    UINT schema = 0;
                    DWORD tag = 0;
                    ar.ReadClass(nullptr, &schema, &tag);
                    break;
                }
                case 3:
                case 4: ar.ReadObject(nullptr); break;
                case 5: {
                    CStringArray strings;
                    strings.Serialize(ar);
                    break;
                }
                case 6: {
                    CMap<UINT, UINT, int, int> map;
                    map.Serialize(ar);
                    break;
                }
                default: {
                    COleVariant value;
                    COleDateTime date;
                    ar >> value >> date;
                    break;
                }
                }
            }
        } catch (CArchiveException* e) {
            e->Delete();
        } catch (COleException* e) {
            e->Delete();
        }
        ar.Abort();
    }
    // What was read must not outlive the input.
    while (!liveNodes().empty())
        delete *liveNodes().begin();
    return 0;
}
