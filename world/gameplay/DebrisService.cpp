#include "world/gameplay/DebrisService.h"

#include "core/reflection/FunctionDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/ServiceProvider.h"
#include "core/StandardOut.h"
#include "world/gameplay/TimerService.h"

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
            debris->addItem(item, lifetime);
        },
        "AddItem", {{"item"}, {"lifetime", Value(10.0)}});
}

DebrisService::DebrisService() { setName("Debris"); }

void DebrisService::removeItem(const std::weak_ptr<Instance>& item) {
    std::shared_ptr<Instance> instance = item.lock();
    if (!instance)
        return;
    try {
        instance->setParent(nullptr);
    } catch (const std::exception& e) {
        StandardOut::singleton()->printException(MessageType::Warning, e);
    }
}

void DebrisService::addItem(const std::shared_ptr<Instance>& item, double lifetime) {
    std::weak_ptr<Instance> weak = item;
    if (std::shared_ptr<TimerService> timer = timerService.lock())
        timer->delay([weak] { removeItem(weak); }, lifetime);
    items.push_back(weak);
    trim();
}

void DebrisService::trim() {
    while (items.size() > static_cast<std::size_t>(maxItems > 0 ? maxItems : 0)) {
        std::weak_ptr<Instance> front = std::move(items.front());
        items.pop_front();
        removeItem(front);
    }
}

void DebrisService::setMaxItems(std::int32_t value) {
    if (value == maxItems)
        return;
    if (value <= 0)
        throw std::runtime_error("DebrisService MaxItems must be greater than 0");
    maxItems = value;
    raisePropertyChanged(propMaxItems);
    trim();
}

void DebrisService::onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) {
    Instance::onServiceProviderChanged(oldProvider, newProvider);
    std::deque<std::weak_ptr<Instance>> queued;
    queued.swap(items);
    for (const auto& item : queued)
        removeItem(item);
    timerService.reset();
    if (newProvider)
        if (TimerService* timer = newProvider->create<TimerService>())
            timerService = std::static_pointer_cast<TimerService>(shared_from(timer));
}

}  // namespace VNT
