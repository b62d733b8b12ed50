// The modules whose run-time classes can be found by name. The application
// module is searched first; library modules follow in the order in which
// they joined. A module leaves the search when it is destroyed, as a
// library leaves the process when it is unloaded.
#pragma once

#include "platform/mfc/base/CObject.h"

#include <string>
#include <vector>

namespace win {

class RuntimeClassModule {
public:
    // A library module, placed after the modules that joined before it.
    explicit RuntimeClassModule(std::string name);
    ~RuntimeClassModule();
    RuntimeClassModule(const RuntimeClassModule&) = delete;
    RuntimeClassModule& operator=(const RuntimeClassModule&) = delete;

    static RuntimeClassModule& application();

    // Makes the class findable by name in this module; a second call with
    // the same class changes nothing.
    void add(CRuntimeClass* cls);
    const std::string& name() const { return moduleName; }
    std::vector<CRuntimeClass*> classes() const;

    // Every module in search order, the application module first.
    static std::vector<const RuntimeClassModule*> modules();
    static CRuntimeClass* find(const char* className);

private:
    struct ApplicationTag {};
    RuntimeClassModule(std::string name, ApplicationTag);

    std::string moduleName;
    std::vector<CRuntimeClass*> registered;
};

}  // namespace win
