// Statistics items: instances that form a browsable tree of named values
// under a data model's statistics service. Each item holds a number and its
// display text; items bound to a source refresh both in update, which every
// reader calls first.
#pragma once

#include "core/DescribedCreatable.h"
#include "core/Instance.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace VNT {

namespace Profiling {
class Profiler;
}

namespace Stats {

class ProfilingItem;
class TypedMemItem;

extern const char sStatsItem[];

class Item : public DescribedNonCreatable<Item, Instance, sStatsItem> {
public:
    // Declares the class, its reflected members and its creator; called by
    // the library's registration.
    static void registerClass();

    Item();

    // Refreshes value and text from the item's source. A plain item has no
    // source: it shows whatever its owner last set.
    virtual void update() {}

    double getValue() const { return value; }
    const std::string& getValueString() const { return valueString; }

    // Sets the number and the printf-formatted text together. Throws
    // std::runtime_error for a format that cannot be rendered; nothing
    // changes then.
    void formatValue(double number, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // The count with "%d".
    void formatInt(int count);
    // The count with its memory-size text ("%dB", "%dKB", "%dMB", "%dGB").
    void formatMemory(std::uint32_t bytes);

    // New children of this item, named and parented here.
    std::shared_ptr<Item> createChildItem(const std::string& name);
    std::shared_ptr<TypedMemItem> createMemItem(const std::string& name, std::function<std::uint32_t()> getter);
    // Shows the profiler and is named after it. The profiler must outlive
    // the item.
    std::shared_ptr<ProfilingItem> createProfilingItem(Profiling::Profiler& profiler);

    // Only statistics items go under a statistics item.
    bool askAddChild(const Instance* child) const override;

    // Live figures: never written to a place, the clipboard or a settings
    // file, also when copied on their own.
    SavedForm savedForm() const override { return SavedForm::Nothing; }

protected:
    // Sets the number and the text as given.
    void setValue(double number, std::string text);

private:
    double value = 0;
    std::string valueString;
};

}  // namespace Stats
}  // namespace VNT
