/*
 * Keeps the tables that translate between an enum's names, values and registration indices, and a
 * process-wide list and map of the enums themselves. A descriptor enters both registries when
 * constructed and leaves them when destroyed; its items arrive through addPair, which fills the
 * item tables in step. Queries by value index straight into vectors, while queries by name search
 * maps keyed by the address of the Name.
 */
#include "core/reflection/EnumDescriptor.h"

#include <algorithm>
#include <map>

namespace VNT {
namespace Reflection {

namespace {

// Allocated with new and never freed, so that descriptors destroyed at the end of the run can
// still reach the list from their destructor.
std::vector<const EnumDescriptor*>& enumList() {
    static auto* list = new std::vector<const EnumDescriptor*>();
    return *list;
}

std::map<const Name*, const EnumDescriptor*>& enumMap() {
    static auto* map = new std::map<const Name*, const EnumDescriptor*>();
    return *map;
}

const std::string& emptyText() {
    static const std::string empty;
    return empty;
}

}  // namespace

EnumDescriptor::EnumDescriptor(const char* name, const std::type_info& identity) : Type(name, &identity, "token") {
    enumList().push_back(this);
    enumMap()[&this->name] = this;
}

EnumDescriptor::~EnumDescriptor() {
    auto& list = enumList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // The map must not answer with a destroyed descriptor either.
    auto entry = enumMap().find(&name);
    // A later enum of the same name takes over the map entry, which must then survive this
    // destructor.
    if (entry != enumMap().end() && entry->second == this)
        enumMap().erase(entry);
    for (const Item* item : items)
        delete item;
}

void EnumDescriptor::addPair(int value, const char* text) {
    const Name& name = Name::declare(text);
    const Item* item = new Item(*this, name, value, static_cast<int>(itemCount));
    items.push_back(item);
    indexToValue.push_back(value);
    const std::size_t at = static_cast<std::size_t>(value);
    // Grows the value tables to reach this value and marks the gap: items 0 and 3 leave 1 and 2
    // with index -1, empty text and a null item.
    if (valueToIndex.size() < at + 1) {
        valueToIndex.resize(at + 1, -1);
        valueToName.resize(at + 1, &Name::getNullName());
        valueToText.resize(at + 1);
        valueToItem.resize(at + 1, nullptr);
    }
    valueToIndex[at] = item->index;
    valueToName[at] = &name;
    valueToText[at] = name.toString();
    valueToItem[at] = item;
    nameToValue[&name] = value;
    ++itemCount;
    // The position of the highest set bit of the count.
    indexBitWidth = 0;
    // Five items give 5, 2, 1 and so a width of 2; the width plus one, 3 bits, holds the highest
    // index, 4.
    for (unsigned count = itemCount; count > 1; count >>= 1)
        ++indexBitWidth;
}

void EnumDescriptor::addLegacyName(int value, const char* text) { legacyNameToValue[&Name::declare(text)] = value; }

const EnumDescriptor::Item* EnumDescriptor::itemFromName(const std::string& text) const {
    const Name& name = Name::lookup(text);
    int value;
    if (name.isNull() || !convertToValue(name, value))
        return nullptr;
    // A legacy name whose value has no item still ends in null here.
    return itemOfValue(value);
}

bool EnumDescriptor::convertToValue(const Name& name, int& value) const {
    auto it = nameToValue.find(&name);
    if (it == nameToValue.end()) {
        it = legacyNameToValue.find(&name);
        if (it == legacyNameToValue.end())
            return false;
    }
    value = it->second;
    return true;
}

const std::string& EnumDescriptor::nameOfValue(int value) const {
    if (value < 0 || static_cast<std::size_t>(value) >= valueToText.size())
        return emptyText();
    return valueToText[static_cast<std::size_t>(value)];
}

const EnumDescriptor::Item* EnumDescriptor::itemOfValue(int value) const {
    if (value < 0 || static_cast<std::size_t>(value) >= valueToItem.size())
        return nullptr;
    return valueToItem[static_cast<std::size_t>(value)];
}

int EnumDescriptor::indexOfValue(int value) const {
    if (value < 0 || static_cast<std::size_t>(value) >= valueToIndex.size())
        return -1;
    return valueToIndex[static_cast<std::size_t>(value)];
}

bool EnumDescriptor::isValidValue(int value) const {
    for (const Item* item : items)
        if (item->value == value)
            return true;
    return false;
}

const std::vector<const EnumDescriptor*>& EnumDescriptor::allEnums() { return enumList(); }

const EnumDescriptor* EnumDescriptor::findEnum(const std::string& name) {
    const Name& interned = Name::lookup(name);
    auto it = enumMap().find(&interned);
    return it == enumMap().end() ? nullptr : it->second;
}

}  // namespace Reflection
}  // namespace VNT
