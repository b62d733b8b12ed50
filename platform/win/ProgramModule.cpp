#include "platform/win/ProgramModule.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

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

// The run path the object holding this code was linked with (DT_RUNPATH,
// else DT_RPATH); empty without one. The build gives its programs and
// libraries its module folder there, and installing takes it out.
std::string ownRunPath() {
    Dl_info self{};
    if (!::dladdr(reinterpret_cast<void*>(&programFolder), &self) || !self.dli_fbase)
        return std::string();
    const auto base = reinterpret_cast<ElfW(Addr)>(self.dli_fbase);
    ElfW(Addr) strings = 0;
    const ElfW(Dyn)* runPath = nullptr;
    const ElfW(Dyn)* rPath = nullptr;
    for (const ElfW(Dyn)* d = _DYNAMIC; d->d_tag != DT_NULL; ++d) {
        if (d->d_tag == DT_STRTAB)
            strings = d->d_un.d_ptr;
        else if (d->d_tag == DT_RUNPATH)
            runPath = d;
        else if (d->d_tag == DT_RPATH)
            rPath = d;
    }
    const ElfW(Dyn)* path = runPath ? runPath : rPath;
    if (!path || !strings)
        return std::string();
    // The loader makes the table's address absolute where the section may
    // be written; elsewhere it stays relative to the object's base.
    if (strings < base)
        strings += base;
    return std::string(reinterpret_cast<const char*>(strings + path->d_un.d_val));
}

}  // namespace

std::vector<std::string> moduleFolders(const std::string& programFolder, const std::string& runPath) {
    std::vector<std::string> folders;
    if (!programFolder.empty())
        folders.push_back(programFolder + "/../" VANTOR_MODULE_INSTALL_FOLDER);
    for (std::size_t start = 0; start <= runPath.size();) {
        std::size_t end = runPath.find(':', start);
        if (end == std::string::npos)
            end = runPath.size();
        if (end > start && runPath[start] == '/')
            folders.push_back(runPath.substr(start, end - start));
        start = end + 1;
    }
    return folders;
}

void* loadModuleEntry(const std::string& file, const char* entry, std::string* error) {
    // Only a regular file is handed to the loader: a FIFO would hold it
    // (and the program) until something wrote to it. A bare name is the
    // loader's to find.
    struct stat status {};
    const bool path = file.find('/') != std::string::npos;
    if (path && ::stat(file.c_str(), &status) != 0) {
        *error = file + " could not be read: " + std::strerror(errno);
        return nullptr;
    }
    if (path && !S_ISREG(status.st_mode)) {
        *error = file + " is not a module: not a regular file";
        return nullptr;
    }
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
    const std::string file = "libvantor_" + name + ".so";
    for (const std::string& folder : moduleFolders(programFolder(), ownRunPath())) {
        const std::string path = folder + "/" + file;
        struct stat status {};
        if (::stat(path.c_str(), &status) != 0 && errno == ENOENT)
            continue;
        return loadModuleEntry(path, entry, error);
    }
    *error = file + " is not installed";
    return nullptr;
}

}  // namespace win
