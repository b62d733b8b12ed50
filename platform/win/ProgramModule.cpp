#include "platform/win/ProgramModule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <vector>

namespace win {

namespace {

// The folder of the running program's file.
std::string programFolder() {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return std::string();
    const std::string file(path, static_cast<std::size_t>(n));
    return file.substr(0, file.rfind('/'));
}

// Where a module may lie, in the order looked at: the install's library
// folder, found from the program's own (the installed tree may move as a
// whole), then the folder the build wrote the modules to.
std::vector<std::string> moduleFiles(const std::string& name) {
    const std::string file = "libvantor_" + name + ".so";
    std::vector<std::string> files;
    const std::string folder = programFolder();
    if (!folder.empty())
        files.push_back(folder + "/../" VANTOR_MODULE_INSTALL_FOLDER "/" + file);
    files.push_back(VANTOR_MODULE_FOLDER "/" + file);
    return files;
}

}  // namespace

void* loadModuleEntry(const std::string& file, const char* entry, std::string* error) {
    // Its own names stay its own: the module sees the program's and the
    // libraries it needs, nothing else sees the module's.
    void* module = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* why = ::dlerror();
        *error = why ? why : file + " could not be loaded";
        return nullptr;
    }
    void* symbol = ::dlsym(module, entry);
    if (!symbol) {
        *error = file + " has no entry " + entry;
        ::dlclose(module);
        return nullptr;
    }
    return symbol;
}

void* programModuleEntry(const std::string& name, const char* entry, std::string* error) {
    for (const std::string& file : moduleFiles(name)) {
        if (::access(file.c_str(), F_OK) != 0)
            continue;
        return loadModuleEntry(file, entry, error);
    }
    *error = "libvantor_" + name + ".so is not installed";
    return nullptr;
}

}  // namespace win
