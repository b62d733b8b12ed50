// CMap: a hash map. Its order is the framework's: buckets from first to
// last, and within a bucket the newest key first; an integer key k lies in
// bucket (k >> 4) % size, a text key in bucket h % size with h = h * 33 +
// byte over its bytes. The table has 17 buckets unless InitHashTable
// chose another size.
#pragma once

#include "platform/mfc/base/CObject.h"
#include "platform/mfc/collections/SerializeElements.h"
#include "platform/mfc/strings/CString.h"

#include <cstdint>
#include <type_traits>
#include <stdexcept>
#include <vector>

namespace win {

template <class ARG_KEY>
UINT HashKey(ARG_KEY key) {
    if constexpr (std::is_pointer_v<ARG_KEY>) {
        return static_cast<UINT>(reinterpret_cast<std::uintptr_t>(key) >> 4);
    } else {
        static_assert(std::is_integral_v<ARG_KEY> || std::is_enum_v<ARG_KEY>, "keys need a HashKey of their own");
        // Keys of up to 32 bits hash as the 32-bit unsigned number.
        using Wide = std::conditional_t<(sizeof(ARG_KEY) <= 4), std::uint32_t, std::uint64_t>;
        return static_cast<UINT>(static_cast<Wide>(key) >> 4);
    }
}

inline UINT HashKey(const char* key) {
    UINT hash = 0;
    // Each byte is added as a signed char, as narrow text hashes.
    for (; key && *key; ++key)
        hash = (hash << 5) + hash + static_cast<UINT>(static_cast<int>(static_cast<signed char>(*key)));
    return hash;
}
inline UINT HashKey(const CString& key) { return HashKey(key.GetString()); }

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
    struct Assoc {
        Assoc* next;
        UINT hash;
        KEY key;
        VALUE value;
    };

public:
    explicit CMap(INT_PTR blockSize = 10) {}
    ~CMap() override { RemoveAll(); }

    INT_PTR GetCount() const { return count; }
    INT_PTR GetSize() const { return count; }
    BOOL IsEmpty() const { return count == 0; }
    UINT GetHashTableSize() const { return tableSize; }

    // Sets the number of buckets; keys already held are placed again in
    // their order.
    void InitHashTable(UINT size, BOOL allocNow = TRUE) {
        if (size == 0)
            return;
        std::vector<Assoc*> held;
        for (Assoc* bucket : table)
            for (Assoc* a = bucket; a; a = a->next)
                held.push_back(a);
        table.assign(allocNow || !held.empty() ? size : 0, nullptr);
        tableSize = size;
        for (auto it = held.rbegin(); it != held.rend(); ++it) {
            Assoc*& head = table[(*it)->hash % tableSize];
            (*it)->next = head;
            head = *it;
        }
    }

    BOOL Lookup(ARG_KEY key, VALUE& value) const {
        const Assoc* a = find(key);
        if (!a)
            return FALSE;
        value = a->value;
        return TRUE;
    }
    VALUE& operator[](ARG_KEY key) {
        if (Assoc* a = find(key))
            return a->value;
        if (table.empty())
            table.assign(tableSize, nullptr);
        const UINT hash = HashKey(key);
        Assoc*& head = table[hash % tableSize];
        head = new Assoc{head, hash, KEY(key), VALUE()};
        ++count;
        return head->value;
    }
    void SetAt(ARG_KEY key, ARG_VALUE value) { (*this)[key] = value; }
    BOOL RemoveKey(ARG_KEY key) {
        if (table.empty())
            return FALSE;
        for (Assoc** link = &table[HashKey(key) % tableSize]; *link; link = &(*link)->next) {
            if ((*link)->key == key) {
                Assoc* gone = *link;
                *link = gone->next;
                delete gone;
                --count;
                return TRUE;
            }
        }
        return FALSE;
    }
    void RemoveAll() {
        for (Assoc*& bucket : table) {
            for (Assoc* a = bucket; a;) {
                Assoc* next = a->next;
                delete a;
                a = next;
            }
            bucket = nullptr;
        }
        count = 0;
    }

    POSITION GetStartPosition() const { return count ? BEFORE_START_POSITION : nullptr; }
    void GetNextAssoc(POSITION& position, KEY& key, VALUE& value) const {
        Assoc* a = reinterpret_cast<Assoc*>(position);
        if (position == BEFORE_START_POSITION)
            a = firstFrom(0);
        if (!a)
            throw std::out_of_range("CMap: no association at this position");
        Assoc* next = a->next ? a->next : firstFrom(a->hash % tableSize + 1);
        position = reinterpret_cast<POSITION>(next);
        key = a->key;
        value = a->value;
    }

    // The count (WriteCount), then key and value of each association in
    // the map's order; reading adds each with SetAt.
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring()) {
            ar.WriteCount(static_cast<std::uint64_t>(count));
            for (POSITION p = GetStartPosition(); p;) {
                KEY key;
                VALUE value;
                GetNextAssoc(p, key, value);
                SerializeElements(ar, &key, 1);
                SerializeElements(ar, &value, 1);
            }
            return;
        }
        const std::uint64_t per = ArchiveElementBytes<KEY>() + ArchiveElementBytes<VALUE>();
        for (std::uint64_t n = ReadElementCount<KEY>(ar, per); n > 0; --n) {
            KEY key{};
            VALUE value{};
            SerializeElements(ar, &key, 1);
            SerializeElements(ar, &value, 1);
            SetAt(key, value);
        }
    }

private:
    Assoc* find(ARG_KEY key) const {
        if (table.empty())
            return nullptr;
        for (Assoc* a = table[HashKey(key) % tableSize]; a; a = a->next)
            if (a->key == key)
                return a;
        return nullptr;
    }
    Assoc* firstFrom(UINT bucket) const {
        for (; bucket < table.size(); ++bucket)
            if (table[bucket])
                return table[bucket];
        return nullptr;
    }

    std::vector<Assoc*> table;
    UINT tableSize = 17;
    INT_PTR count = 0;
};

}  // namespace win
