// Reflected enums: a value type whose items have a name, an integer value
// and an index (the position of registration). Properties store the value,
// the editor shows names, files write "token" elements, the replication
// layer sends the index in indexBitWidth + 1 bits.
#pragma once

#include "core/reflection/Type.h"

#include <map>
#include <string>
#include <vector>

namespace VNT {
namespace Reflection {

class EnumDescriptor : public Type {
public:
    class Item : public Descriptor {
    public:
        Item(const EnumDescriptor& owner, const Name& name, int value, int index)
            : Descriptor(name), owner(owner), value(value), index(index) {}

        const EnumDescriptor& owner;
        const int value;
        const int index;
    };

    EnumDescriptor(const char* name, const std::type_info& identity);
    ~EnumDescriptor() override;

    // The item with that name, or failing that that legacy name; null when
    // none.
    virtual const Item* itemFromName(const std::string& text) const;

    // The item's value for a name or legacy name.
    bool convertToValue(const Name& name, int& value) const;
    // The item text; empty for a value without an item.
    const std::string& nameOfValue(int value) const;

    const Item* itemOfValue(int value) const;
    // -1 for a value without an item.
    int indexOfValue(int value) const;
    int valueOfIndex(int index) const { return indexToValue.at(static_cast<std::size_t>(index)); }
    bool isValidValue(int value) const;

    const std::vector<const Item*>& getItems() const { return items; }
    unsigned getItemCount() const { return itemCount; }
    unsigned getIndexBitWidth() const { return indexBitWidth; }

    // Every enum, in order of construction, and lookup by name.
    static const std::vector<const EnumDescriptor*>& allEnums();
    static const EnumDescriptor* findEnum(const std::string& name);

protected:
    void addPair(int value, const char* name);
    // An older name accepted when text is parsed, never produced.
    void addLegacyName(int value, const char* name);

private:
    std::vector<const Item*> items;
    unsigned itemCount = 0;
    unsigned indexBitWidth = 0;

    std::map<const Name*, int> nameToValue;
    std::map<const Name*, int> legacyNameToValue;
    std::vector<const Name*> valueToName;
    std::vector<std::string> valueToText;
    std::vector<const Item*> valueToItem;
    std::vector<int> indexToValue;
    std::vector<int> valueToIndex;
};

// The descriptor of native enum E, built on first use by its definition
// (one per enum, in the source that registers its items):
//     template <> EnumDesc<NormalId>::EnumDesc() : EnumDescriptor("NormalId", typeid(NormalId)) { addPair(...); }
template <class E>
class EnumDesc : public EnumDescriptor {
public:
    static const EnumDesc& singleton() {
        static const EnumDesc descriptor;
        return descriptor;
    }

    bool convertToValue(const Name& name, E& value) const {
        int raw;
        if (!EnumDescriptor::convertToValue(name, raw))
            return false;
        value = static_cast<E>(raw);
        return true;
    }

private:
    EnumDesc();
};

}  // namespace Reflection
}  // namespace VNT
