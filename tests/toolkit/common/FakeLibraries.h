// A system-library table for tests: libraries of the test's own (name and
// entry points) beside the platform's, and the names the toolkit asked to
// load. Installed for the object's lifetime.
#pragma once

#include "toolkit/common/system/SystemLibraries.h"

#include <cctype>
#include <cstdint>
#include <iterator>
#include <map>
#include <string>
#include <strings.h>
#include <vector>

namespace tk {

// The table holds plain function pointers, so the callbacks are static and reach the object
// through current(). That allows only one instance at a time, and copying is disabled because the
// installed table is a member of this very object.
class FakeLibraries {
public:
    // With `platform` false the platform's libraries are hidden too.
    explicit FakeLibraries(bool platform = true) : platform_(platform) {
        current() = this;
        VNT::STKSetSystemLibraryTable(&table);
    }
    ~FakeLibraries() {
        // The table is withdrawn before current() is cleared, because the callbacks use current()
        // without checking it for null.
        VNT::STKSetSystemLibraryTable(nullptr);
        current() = nullptr;
    }
    FakeLibraries(const FakeLibraries&) = delete;
    FakeLibraries& operator=(const FakeLibraries&) = delete;

    template <class F>
    void add(const std::string& library, const std::string& entry, F* proc) {
        // Library names ignore case and a ".dll" ending, while entry names must match exactly.
        // Adding the same entry again replaces it.
        modules_[upper(library)][entry] = reinterpret_cast<win::FARPROC>(proc);
    }
    // Creates a library without entries: loading it succeeds, but each lookup in it gives null.
    void add(const std::string& library) { modules_[upper(library)]; }

    std::vector<std::string> loaded;  // names given to LoadLibrary, in order
    int freed = 0;

private:
    static std::string upper(std::string name) {
        for (char& c : name)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // "abc.dll" becomes "ABC"; a name that is nothing but ".DLL" is left as it is.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".DLL") == 0)
            name.resize(name.size() - 4);
        return name;
    }
    static FakeLibraries*& current() {
        static FakeLibraries* fake = nullptr;
        return fake;
    }
    // Fake modules are handles 0x7000 + their index in the map's order.
    win::HMODULE find(const char* name) const {
        if (!name)
            return nullptr;
        // The index follows the sorted names, so adding a library can shift handles already given
        // out: "B" alone is 0x7000, but becomes 0x7001 once "A" is added. Add all libraries before
        // any is loaded.
        std::size_t i = 0;
        for (const auto& m : modules_) {
            if (m.first == upper(name))
                return reinterpret_cast<win::HMODULE>(static_cast<std::uintptr_t>(0x7000 + i));
            ++i;
        }
        return nullptr;
    }
    const std::map<std::string, win::FARPROC>* entries(win::HMODULE module) const {
        const auto value = reinterpret_cast<std::uintptr_t>(module);
        // With two libraries only 0x7000 and 0x7001 are fakes; null tells the callers that the
        // handle belongs to the platform.
        if (value < 0x7000 || value >= 0x7000 + modules_.size())
            return nullptr;
        auto it = modules_.begin();
        std::advance(it, value - 0x7000);
        return &it->second;
    }

    static win::HMODULE load(const char* name) {
        FakeLibraries* f = current();
        // Recorded before the lookup, so failed attempts are listed too, with a null name as an
        // empty string.
        f->loaded.push_back(name ? name : "");
        if (win::HMODULE m = f->find(name))
            return m;
        return f->platform_ ? win::LoadLibrary(name) : nullptr;
    }
    static win::HMODULE handle(const char* name) {
        FakeLibraries* f = current();
        if (win::HMODULE m = f->find(name))
            return m;
        // A null name asks for the program's own module, so it goes to the platform even when the
        // platform's libraries are hidden.
        return f->platform_ || !name ? win::GetModuleHandle(name) : nullptr;
    }
    static win::BOOL freeLibrary(win::HMODULE module) {
        FakeLibraries* f = current();
        // Counts platform modules as well as fakes; freeing a fake does nothing else, so its
        // handle stays usable.
        ++f->freed;
        return f->entries(module) ? win::TRUE : win::FreeLibrary(module);
    }
    static win::FARPROC proc(win::HMODULE module, const char* name) {
        FakeLibraries* f = current();
        if (const auto* e = f->entries(module)) {
            auto it = e->find(name);
            // A missing entry in a fake library gives null and is not looked for in the platform,
            // which lets a test imitate a library that lacks a function.
            return it == e->end() ? nullptr : it->second;
        }
        return win::GetProcAddress(module, name);
    }

    bool platform_;
    std::map<std::string, std::map<std::string, win::FARPROC>> modules_;
    VNT::STKSystemLibraries table{&load, &handle, &freeLibrary, &proc};
};

}  // namespace tk
