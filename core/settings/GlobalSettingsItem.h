// Makes C (class name ClassName) a settings item: creatable by the factory,
// described with the base "Instance", a service of the settings root, and a
// singleton: the constructor names the item after its class and refuses a
// second instance with "singleton %s already exists". Its creator marks the
// class as a settings item class, which no document but the settings file
// may make.
#pragma once

#include "core/DescribedCreatable.h"
#include "core/Service.h"
#include "core/settings/GlobalSettings.h"

#include <mutex>
#include <stdexcept>
#include <string>

namespace VNT {

template <class C, const char* ClassName>
class GlobalSettingsItem : public DescribedCreatable<C, GlobalSettings::Item, ClassName>, public Service {
public:
    // The factory's creator, which also enters the class among the settings
    // item classes for as long as it is registered.
    class Creator : public DescribedCreatable<C, GlobalSettings::Item, ClassName>::Creator {
    public:
        Creator() { GlobalSettings::addItemClass(C::className()); }
        ~Creator() { GlobalSettings::removeItemClass(C::className()); }
    };

    // The class's one creator, made and registered by the first call.
    static const Creator& creator() {
        static const Creator instance;
        return instance;
    }

    // The recorded item; when there is none, a new one parented to the
    // settings root.
    static C* singleton() {
        std::lock_guard<std::recursive_mutex> lock(GlobalSettings::mutex());
        if (!instance) {
            std::shared_ptr<C> item = Creatable<Instance>::createInstance<C>();
            item->setParent(GlobalSettings::singleton().get());
        }
        return static_cast<C*>(instance);
    }

protected:
    GlobalSettingsItem() {
        this->setName(ClassName);
        std::lock_guard<std::recursive_mutex> lock(GlobalSettings::mutex());
        if (instance)
            throw std::runtime_error(std::string("singleton ") + ClassName + " already exists");
        instance = this;
    }
    ~GlobalSettingsItem() override {
        std::lock_guard<std::recursive_mutex> lock(GlobalSettings::mutex());
        if (instance == this)
            instance = nullptr;
    }

private:
    // Recorded as this base while C is still being constructed; read as a C
    // only once constructed.
    static inline GlobalSettingsItem* instance = nullptr;
};

}  // namespace VNT
