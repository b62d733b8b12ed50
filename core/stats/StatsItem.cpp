/*
 * Implements the base statistics item: its number and display text, the helpers that format them,
 * and the factories for child items. The helpers prepare the text first and finish in setValue, so
 * number and text change together. The reflected readers call update before they return either
 * one, whereas the plain C++ getters return what was last set. The factories create an item and
 * parent it to this one.
 */
#include "core/stats/StatsItem.h"

#include "core/reflection/FunctionDescriptor.h"
#include "core/stats/ProfilingItem.h"
#include "core/stats/TypedStatsItem.h"
#include "core/TextFormat.h"

#include <cstdarg>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace VNT {
namespace Stats {

const char sStatsItem[] = "StatsItem";

void Item::registerClass() {
    using namespace Reflection;
    classDescriptor();
    // Level 1: the application, the trusted request sandbox and automation
    // scripts may read statistics; game scripts may not.
    function<Item, double()>(
        [](Item* item) {
            item->update();
            return item->getValue();
        },
        "GetValue", {}, 1);
    function<Item, std::string()>(
        [](Item* item) {
            item->update();
            return item->getValueString();
        },
        "GetValueString", {}, 1);
}

Item::Item() = default;

void Item::setValue(double number, std::string text) {
    value = number;
    valueString = std::move(text);
}

void Item::formatValue(double number, const char* format, ...) {
    char local[128];
    va_list args;
    va_start(args, format);
    va_list again;
    // The first formatting pass consumes args, so a copy is kept for a possible second pass. Each
    // way out of the function has to end that copy.
    va_copy(again, args);
    const int length = std::vsnprintf(local, sizeof local, format, args);
    va_end(args);
    if (length < 0) {
        va_end(again);
        throw std::runtime_error(std::string("Unable to format statistics text \"") + format + "\"");
    }
    // The length leaves out the terminating zero, so 127 characters still fit the 128-byte buffer
    // and 128 do not.
    if (static_cast<std::size_t>(length) < sizeof local) {
        va_end(again);
        setValue(number, std::string(local, static_cast<std::size_t>(length)));
        return;
    }
    // Longer texts are formatted again into a buffer of their full size.
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, again);
    va_end(again);
    setValue(number, std::string(buffer.data(), static_cast<std::size_t>(length)));
}

void Item::formatInt(int count) { formatValue(count, "%d", count); }

void Item::formatMemory(std::uint32_t bytes) { setValue(bytes, formatMemorySize(bytes)); }

std::shared_ptr<Item> Item::createChildItem(const std::string& name) {
    std::shared_ptr<Item> item = Creatable<Instance>::createInstance<Item>();
    item->setName(name);
    item->setParent(this);
    return item;
}

std::shared_ptr<TypedMemItem> Item::createMemItem(const std::string& name, std::function<std::uint32_t()> getter) {
    std::shared_ptr<TypedMemItem> item = Creatable<Instance>::createInstance<TypedMemItem>(std::move(getter));
    item->setName(name);
    item->setParent(this);
    return item;
}

std::shared_ptr<ProfilingItem> Item::createProfilingItem(Profiling::Profiler& profiler) {
    // No name is set here because the item's constructor already takes it from the profiler.
    std::shared_ptr<ProfilingItem> item = Creatable<Instance>::createInstance<ProfilingItem>(profiler);
    item->setParent(this);
    return item;
}

bool Item::askAddChild(const Instance* child) const { return dynamic_cast<const Item*>(child) != nullptr; }

}  // namespace Stats
}  // namespace VNT
