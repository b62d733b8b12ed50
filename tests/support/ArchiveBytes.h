// Runs a property exchange into an in-memory archive and back, for tests
// that check what an object stores and how it reads older or damaged bytes.
#pragma once

#include "platform/mfc/archive/CArchive.h"
#include "platform/mfc/files/CMemFile.h"
#include "toolkit/common/persist/PropExchangeArchive.h"

#include <cstdlib>
#include <functional>
#include <vector>

namespace archivetest {

// The bytes an exchange writes into a storing archive.
inline std::vector<win::BYTE> store(const std::function<void(VNT::CSTKPropExchange&)>& exchange) {
    win::CMemFile file;
    {
        win::CArchive ar(&file, win::CArchive::store);
        VNT::CSTKPropExchangeArchive px(ar);
        exchange(px);
        ar.Flush();
    }
    const std::size_t size = std::size_t(file.GetLength());
    win::BYTE* data = file.Detach();
    std::vector<win::BYTE> bytes(data, data + size);
    std::free(data);
    return bytes;
}

// Runs an exchange over a loading archive of the bytes.
inline void load(std::vector<win::BYTE> bytes, const std::function<void(VNT::CSTKPropExchange&)>& exchange) {
    win::CMemFile file(bytes.data(), win::UINT(bytes.size()));
    win::CArchive ar(&file, win::CArchive::load);
    VNT::CSTKPropExchangeArchive px(ar);
    exchange(px);
}

}  // namespace archivetest
