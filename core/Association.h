// Per-object attachments of other subsystems: each attached item type takes
// a process-wide slot the first time it is used, and an owner keeps one
// item per slot, made with a default value on first access and deleted with
// the owner.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

namespace VNT {

template <class Owner>
class Association {
public:
    class Item {
    public:
        virtual ~Item() = default;
    };

    template <class T>
    class TItem : public Item {
    public:
        T value{};
    };

    typedef std::vector<std::unique_ptr<Item>> Items;

    // The slot of item type T, the same for every owner.
    template <class T>
    static std::size_t slot() {
        static const std::size_t s = nextSlot();
        return s;
    }

    // The owner's item of type T, made on first access.
    template <class T>
    static T& get(Items& items) {
        const std::size_t s = slot<T>();
        if (items.size() <= s)
            items.resize(s + 1);
        if (!items[s])
            items[s].reset(new TItem<T>);
        return static_cast<TItem<T>*>(items[s].get())->value;
    }

    // The owner's item of type T, or null when it was never made.
    template <class T>
    static T* find(const Items& items) {
        const std::size_t s = slot<T>();
        return s < items.size() && items[s] ? &static_cast<TItem<T>*>(items[s].get())->value : nullptr;
    }

private:
    static std::size_t nextSlot() {
        static std::atomic<std::size_t> counter{0};
        return counter++;
    }
};

}  // namespace VNT
