/*
 * Keeps the list of library modules and finds run-time classes by name across them. A library
 * module enters the list in its constructor and leaves it in its destructor; the application
 * module stays outside the list and is put in front by modules and find. One mutex in the registry
 * guards both the list and the classes of every module.
 */
#include "platform/mfc/base/RuntimeClassModule.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace win {

namespace {

struct Registry {
    std::mutex lock;
    std::vector<RuntimeClassModule*> libraries;
};

// Built on first use, so a module constructed during static initialisation in another source file
// finds it ready.
Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

RuntimeClassModule::RuntimeClassModule(std::string name) : moduleName(std::move(name)) {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.libraries.push_back(this);
}

// Does not join the list; otherwise modules would return the application module twice.
RuntimeClassModule::RuntimeClassModule(std::string name, ApplicationTag) : moduleName(std::move(name)) {}

RuntimeClassModule::~RuntimeClassModule() {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.libraries.erase(std::remove(r.libraries.begin(), r.libraries.end(), this), r.libraries.end());
}

RuntimeClassModule& RuntimeClassModule::application() {
    static RuntimeClassModule module("application", ApplicationTag{});
    return module;
}

// Duplicates are recognised by address, so two records with the same name can both be held; find
// then answers the one added first.
void RuntimeClassModule::add(CRuntimeClass* cls) {
    std::lock_guard<std::mutex> guard(registry().lock);
    if (std::find(registered.begin(), registered.end(), cls) == registered.end())
        registered.push_back(cls);
}

// Returns a copy made under the lock, so the caller can walk it while other threads call add.
std::vector<CRuntimeClass*> RuntimeClassModule::classes() const {
    std::lock_guard<std::mutex> guard(registry().lock);
    return registered;
}

std::vector<const RuntimeClassModule*> RuntimeClassModule::modules() {
    RuntimeClassModule& app = application();
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    std::vector<const RuntimeClassModule*> all{&app};
    all.insert(all.end(), r.libraries.begin(), r.libraries.end());
    return all;
}

CRuntimeClass* RuntimeClassModule::find(const char* className) {
    if (!className)
        return nullptr;
    RuntimeClassModule& app = application();
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    // Reads the member directly because classes() would lock the same mutex again, and std::mutex
    // is not recursive.
    auto search = [className](const RuntimeClassModule& m) -> CRuntimeClass* {
        for (CRuntimeClass* cls : m.registered)
            if (std::strcmp(cls->m_lpszClassName, className) == 0)
                return cls;
        return nullptr;
    };
    if (CRuntimeClass* cls = search(app))
        return cls;
    for (const RuntimeClassModule* m : r.libraries)
        if (CRuntimeClass* cls = search(*m))
            return cls;
    return nullptr;
}

}  // namespace win
