/*
 * Takes instances that should disappear by themselves and detaches them from the tree. An added
 * item goes into a queue by weak reference and, when a timer service is at hand, also into a
 * delayed callback. Whichever comes first removes it: the timer, newer items pushing the queue
 * over its limit, or the service changing provider. These paths meet in removeItem, which acts
 * under the identity stored with the item. A timer that fires leaves the queue entry in place, so
 * the entry counts towards the limit until it is pushed out.
 */
#include "world/gameplay/DebrisService.h"

#include "core/reflection/FunctionDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/Security.h"
#include "core/ServiceProvider.h"
#include "core/StandardOut.h"
#include "world/gameplay/TimerService.h"
#include "world/model/ScriptPermissions.h"

#include <exception>
#include <stdexcept>

namespace VNT {

const char sDebrisService[] = "Debris";

namespace {

const Reflection::PropertyDescriptor* propMaxItems = nullptr;

}  // namespace

void DebrisService::registerClass() {
    using namespace Reflection;
    classDescriptor();
    creator();
    propMaxItems = &property<DebrisService>("MaxItems", "Data", &DebrisService::getMaxItems,
                                            &DebrisService::setMaxItems, PropertyFlags::Standard);
    function<DebrisService, void(std::shared_ptr<Instance>, double)>(
        [](DebrisService* debris, std::shared_ptr<Instance> item, double lifetime) {
            // The check comes before the queueing, so an item the caller may not remove does not
            // get into the queue.
            if (item)
                ScriptPermissions::checkRemove(item.get());
            Security::Context* caller = Security::Context::current();
            debris->addItem(item, lifetime, caller ? caller->getIdentity() : NO_IDENTITY);
        },
        "AddItem", {{"item"}, {"lifetime", Value(10.0)}});
}

DebrisService::DebrisService() { setName("Debris"); }

void DebrisService::removeItem(const Item& item) {
    // The lock keeps the instance alive through setParent(nullptr), which may give up the tree's
    // last reference. An instance that is already gone needs no work.
    std::shared_ptr<Instance> instance = item.instance.lock();
    if (!instance)
        return;
    // A failed removal becomes a warning, so it cannot break off the loops in trim and
    // onServiceProviderChanged or escape into the timer.
    try {
        if (item.identity != NO_IDENTITY) {
            // The impersonation lasts to the end of this block, so it covers both the check and
            // the change of parent.
            Security::Impersonator asker(item.identity);
            ScriptPermissions::checkRemove(instance.get());
            instance->setParent(nullptr);
        } else {
            instance->setParent(nullptr);
        }
    } catch (const std::exception& e) {
        StandardOut::singleton()->printException(MessageType::Warning, e);
    }
}

void DebrisService::addItem(const std::shared_ptr<Instance>& item, double lifetime) {
    addItem(item, lifetime, NO_IDENTITY);
}

void DebrisService::addItem(const std::shared_ptr<Instance>& item, double lifetime, int identity) {
    Item queued{item, identity};
    // Without a timer service the item is just queued. The callback copies the entry and calls a
    // static method, so it does not depend on this service still existing.
    if (std::shared_ptr<TimerService> timer = timerService.lock())
        timer->delay([queued] { removeItem(queued); }, lifetime);
    items.push_back(queued);
    trim();
}

void DebrisService::trim() {
    while (items.size() > static_cast<std::size_t>(maxItems > 0 ? maxItems : 0)) {
        // The entry leaves the queue before its removal, so the queue is already consistent if the
        // removal leads back into addItem.
        Item front = std::move(items.front());
        items.pop_front();
        removeItem(front);
    }
}

void DebrisService::setMaxItems(std::int32_t value) {
    if (value == maxItems)
        return;
    if (value <= 0)
        throw std::runtime_error("DebrisService MaxItems must be greater than 0");
    // The new limit is stored first because trim reads it: going from 300 to 100 with 250 entries
    // queued removes the 150 oldest at once.
    maxItems = value;
    raisePropertyChanged(propMaxItems);
    trim();
}

void DebrisService::onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) {
    Instance::onServiceProviderChanged(oldProvider, newProvider);
    // The entries are swapped into a local queue, so the loop does not walk a container that a
    // removal could change.
    std::deque<Item> queued;
    queued.swap(items);
    for (const auto& item : queued)
        removeItem(item);
    timerService.reset();
    if (newProvider)
        if (TimerService* timer = newProvider->create<TimerService>())
            timerService = std::static_pointer_cast<TimerService>(shared_from(timer));
}

}  // namespace VNT
