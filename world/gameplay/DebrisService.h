// Removes throw-away objects (spent projectiles, broken pieces, temporary
// force fields) automatically. "AddItem" hands it an instance and a
// lifetime; the instance leaves the tree when the lifetime has passed, and
// the number of instances handed to the service is bounded by "MaxItems",
// the oldest going first.
#pragma once

#include "core/DescribedCreatable.h"
#include "core/Instance.h"
#include "core/Service.h"

#include <cstdint>
#include <deque>
#include <memory>

namespace VNT {

class TimerService;

extern const char sDebrisService[];

class DebrisService : public DescribedCreatable<DebrisService, Instance, sDebrisService>, public Service {
public:
    // Declares the class, "MaxItems", "AddItem" and its creator; called by
    // the library's registration.
    static void registerClass();

    DebrisService();

    // Removes the item after lifetime seconds (only inside a data model),
    // queues it and trims the queue to "MaxItems". The engine's own items
    // go without checks; "AddItem" refuses an item the calling identity may
    // not remove (ScriptPermissions) and removes it later under that
    // identity, with the same checks.
    void addItem(const std::shared_ptr<Instance>& item, double lifetime);

    std::int32_t getMaxItems() const { return maxItems; }
    // Throws std::runtime_error for 0 or less, changing nothing.
    void setMaxItems(std::int32_t value);

    std::size_t queuedCount() const { return items.size(); }

    // Every queued item is removed whenever the service changes data model.
    void onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) override;

private:
    // An item with the identity that asked for its removal (NO_IDENTITY for
    // the engine's own).
    struct Item {
        std::weak_ptr<Instance> instance;  // never keeps an item alive
        int identity;
    };
    static const int NO_IDENTITY = -1;

    void addItem(const std::shared_ptr<Instance>& item, double lifetime, int identity);
    static void removeItem(const Item& item);
    void trim();

    std::deque<Item> items;  // oldest first
    std::int32_t maxItems = 300;
    std::weak_ptr<TimerService> timerService;  // of the data model it is in; may be removed by a script
};

}  // namespace VNT
