/*
 * Saves and loads an accelerator table through a property exchange, whose direction and flavour
 * pick one of four paths. Archives that prefer serializing get a count and one packed block of
 * records; the others get one item per record. Both loading paths empty the vector first and
 * refuse a table longer than the shortcut manager's limit.
 */
#include "toolkit/commandbars/keys/AcceleratorExchange.h"

#include "toolkit/commandbars/keys/ShortcutManager.h"
#include "toolkit/common/persist/PropExchange.h"

#include <memory>

namespace VNT {

namespace {

constexpr std::size_t kStoredRecordSize = 6;

// Bytes are split by hand, so the stored form does not depend on the struct's padding or byte
// order: key 0x0170 is stored as 0x70, 0x01.
void storeRecord(const win::ACCEL& accel, win::BYTE* out) {
    out[0] = accel.fVirt;
    out[1] = 0;
    out[2] = static_cast<win::BYTE>(accel.key & 0xFF);
    out[3] = static_cast<win::BYTE>(accel.key >> 8);
    out[4] = static_cast<win::BYTE>(accel.cmd & 0xFF);
    out[5] = static_cast<win::BYTE>(accel.cmd >> 8);
}

win::ACCEL loadRecord(const win::BYTE* in) {
    win::ACCEL accel{};
    accel.fVirt = in[0];
    accel.key = static_cast<win::WORD>(in[2] | (in[3] << 8));
    accel.cmd = static_cast<win::WORD>(in[4] | (in[5] << 8));
    return accel;
}

// One "Accel" item: the command, the flags and the key.
void exchangeItem(CSTKPropExchange* item, win::ACCEL& accel) {
    // The same calls save and load, so the values pass through locals and are copied back either
    // way. Command 0x8003 travels as the short -32765 and the cast to WORD restores 0x8003.
    short id = static_cast<short>(accel.cmd);
    win::BYTE virt = accel.fVirt;
    short key = static_cast<short>(accel.key);
    PX_Short(item, "Id", id, 0);
    PX_Byte(item, "virt", virt, 0);
    PX_Short(item, "key", key, 0);
    accel.fVirt = virt;
    accel.key = static_cast<win::WORD>(key);
    accel.cmd = static_cast<win::WORD>(id);
}

}  // namespace

win::BOOL STKExchangeAccelerators(CSTKPropExchange* px, std::vector<win::ACCEL>& records) {
    constexpr auto kMost = static_cast<std::size_t>(CSTKShortcutManager::kMaxAccelerators);
    if (!px->IsLoading()) {
        if (px->PrefersSerialize()) {
            px->WriteCount(static_cast<win::DWORD>(records.size()));
            std::vector<win::BYTE> bytes(records.size() * kStoredRecordSize);
            for (std::size_t i = 0; i < records.size(); ++i)
                storeRecord(records[i], bytes.data() + i * kStoredRecordSize);
            px->Write("Data", bytes.data(), static_cast<win::DWORD>(bytes.size()));
            return win::TRUE;
        }
        std::unique_ptr<CSTKPropExchangeEnumerator> items(px->GetEnumerator("Accel"));
        std::uintptr_t position = items->GetPosition(static_cast<win::DWORD>(records.size()), win::TRUE);
        // Each record is copied because exchangeItem needs one it can write to, and the caller's
        // table stays untouched.
        for (win::ACCEL accel : records) {
            if (!position)
                break;
            CSTKPropExchangeSection item(items->GetNext(position));
            exchangeItem(item.get(), accel);
        }
        return win::TRUE;
    }
    records.clear();
    if (px->PrefersSerialize()) {
        const win::DWORD count = px->ReadCount();
        // The count comes from the stored data, so it is checked before it sizes the buffer.
        if (count > kMost)
            return win::FALSE;
        std::vector<win::BYTE> bytes(std::size_t(count) * kStoredRecordSize);
        // An empty table skips the read; otherwise a short read fails with the vector still empty.
        if (count && px->Read("Data", bytes.data(), static_cast<win::DWORD>(bytes.size())) != bytes.size())
            return win::FALSE;
        for (std::size_t i = 0; i < count; ++i)
            records.push_back(loadRecord(bytes.data() + i * kStoredRecordSize));
        return win::TRUE;
    }
    std::unique_ptr<CSTKPropExchangeEnumerator> items(px->GetEnumerator("Accel"));
    for (std::uintptr_t position = items->GetPosition(0, win::TRUE); position;) {
        // Checked before each further item: a table of exactly kMost records loads, one more
        // fails.
        if (records.size() >= kMost)
            return win::FALSE;
        CSTKPropExchangeSection item(items->GetNext(position));
        win::ACCEL accel{};
        exchangeItem(item.get(), accel);
        records.push_back(accel);
    }
    return win::TRUE;
}

}  // namespace VNT
