/*
 * Keeps the process-wide list of registered resource tables and searches it. Registration appends
 * a module, and a lookup takes the registry's lock, turns the handle into a module and scans its
 * entries in table order. A found resource travels as the address of its table entry, which is
 * checked against the table again when it is loaded or measured. moduleOf, find and entryOf do not
 * lock and need a caller that holds the lock. The mutex is not recursive, so a function holding it
 * must not call one that takes it.
 */
#include "platform/res/ResourceTable.h"
#include "platform/res/Resources.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <strings.h>
#include <vector>

namespace win {

namespace {

// The table is referred to, not copied, so it must stay in place: resource handles are addresses
// inside it.
struct Module {
    std::string name;
    HINSTANCE handle;
    const ResourceEntry* entries;
    std::size_t count;
};

struct Registry {
    std::mutex lock;
    std::vector<Module> modules;
    // Null until the application registers; from then on it is what a null module handle stands
    // for.
    HINSTANCE application = nullptr;
};

// Created on first use, so modules can register from static initializers in any order, and never
// deleted, so it still works during exit.
Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

// Library modules are numbered from here, far from the program's handle
// and the system-library table's small indexes.
constexpr std::uintptr_t kFirstLibraryHandle = 0x10000000;
constexpr std::uintptr_t kHandleStep = 0x10000;

// The result points into a vector that registration may reallocate, so it must not be kept after
// the lock is released.
const Module* moduleOf(HINSTANCE handle) {
    Registry& r = registry();
    if (!handle)
        handle = r.application;
    for (const Module& m : r.modules)
        if (m.handle == handle)
            return &m;
    return nullptr;
}

// Tests one entry's type or name. An entry with text matches only by text, and one without only by
// number, so its 0 id beside a text is never compared.
bool matches(WORD id, const char* text, const char* wanted) {
    if (!wanted)
        return false;
    // Must come before any character is read, since a number passed as a pointer has no memory
    // behind it.
    if (IS_INTRESOURCE(wanted))
        return !text && id == reinterpret_cast<std::uintptr_t>(wanted);
    // "#123" names the number 123, as the system's loader reads it.
    if (wanted[0] == '#' && wanted[1]) {
        char* end = nullptr;
        const unsigned long n = std::strtoul(wanted + 1, &end, 10);
        // "#101" matches id 101, while "#0", "#70000" and "#10a" match nothing. The text
        // comparison below is not tried for them, but a lone "#" does reach it.
        return !*end && n > 0 && n <= 0xFFFF && !text && id == n;
    }
    return text && strcasecmp(text, wanted) == 0;
}

// The first match in table order wins; a negative language accepts any.
const ResourceEntry* find(const Module* m, const char* type, const char* name, int language) {
    if (!m)
        return nullptr;
    for (std::size_t i = 0; i < m->count; ++i) {
        const ResourceEntry& e = m->entries[i];
        if (matches(e.typeId, e.typeName, type) && matches(e.nameId, e.nameText, name) &&
            (language < 0 || e.language == language))
            return &e;
    }
    return nullptr;
}

// An HRSRC is the address of its table entry; it is accepted only when it
// is an entry of the module's table.
const ResourceEntry* entryOf(HINSTANCE module, HRSRC resource) {
    const Module* m = moduleOf(module);
    const auto* e = reinterpret_cast<const ResourceEntry*>(resource);
    if (!m || !e)
        return nullptr;
    // Only addresses are compared, so a handle from elsewhere is rejected without being read.
    for (std::size_t i = 0; i < m->count; ++i)
        if (&m->entries[i] == e)
            return e;
    return nullptr;
}

// The cast only fits the callbacks' char* type; the text belongs to the table and must not be
// written to.
char* asPointer(WORD id, const char* text) { return text ? const_cast<char*>(text) : MAKEINTRESOURCE(id); }

}  // namespace

HINSTANCE registerResourceModule(const char* name, bool application, const ResourceEntry* entries, std::size_t count) {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    // Comes before the application check, so registering the application again under its name
    // answers its handle instead of a refusal.
    for (const Module& m : r.modules)
        if (m.name == name)
            return m.handle;
    HINSTANCE handle;
    if (application) {
        // The program has one handle: a second application module is refused.
        if (r.application)
            return nullptr;
        handle = reinterpret_cast<HINSTANCE>(GetModuleHandle(nullptr));
        r.application = handle;
    } else {
        // Numbers the new library by the libraries already present, leaving out the application.
        // The first gets 0x10000000 and the third 0x10020000; since modules are never removed, no
        // number comes up twice.
        std::size_t libraries = 0;
        for (const Module& m : r.modules)
            libraries += m.handle != r.application;
        handle = reinterpret_cast<HINSTANCE>(kFirstLibraryHandle + kHandleStep * libraries);
    }
    r.modules.push_back(Module{name, handle, entries, count});
    return handle;
}

HINSTANCE GetResourceModule(const char* name) {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    for (const Module& m : r.modules)
        if (name && strcasecmp(m.name.c_str(), name) == 0)
            return m.handle;
    return nullptr;
}

HINSTANCE applicationResourceModule() {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    return r.application;
}

// Accepts the resource in any language. The answer is the holder's real handle, so a null module
// comes back as the application's, ready for the calls that follow.
HINSTANCE resourceModuleFor(HINSTANCE module, const char* name, const char* type) {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    if (const Module* m = moduleOf(module); m && find(m, type, name, -1))
        return m->handle;
    if (const Module* app = moduleOf(nullptr); app && find(app, type, name, -1))
        return app->handle;
    return nullptr;
}

HRSRC FindResource(HINSTANCE module, const char* name, const char* type) {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    const Module* m = moduleOf(module);
    // US English is preferred, and otherwise the first entry in any language: a table with 1031
    // and 1033 gives 1033, one with 1031 alone gives that.
    const ResourceEntry* e = find(m, type, name, LANG_ENGLISH_US);
    if (!e)
        e = find(m, type, name, -1);
    return reinterpret_cast<HRSRC>(const_cast<ResourceEntry*>(e));
}

// Type and name stand in the opposite order to FindResource, and both are char pointers, so the
// compiler will not notice a swap. A language other than 0 must match exactly, with no fallback.
HRSRC FindResourceEx(HINSTANCE module, const char* type, const char* name, WORD language) {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    // Language 0 (neutral) takes whatever language the module has.
    return reinterpret_cast<HRSRC>(
        const_cast<ResourceEntry*>(find(moduleOf(module), type, name, language ? int(language) : -1)));
}

// Answers the table's own bytes, so there is nothing to free. The module must be the one the
// resource was found in; with another the result is null, and SizeofResource gives 0.
HGLOBAL LoadResource(HINSTANCE module, HRSRC resource) {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    const ResourceEntry* e = entryOf(module, resource);
    return e ? const_cast<unsigned char*>(e->data) : nullptr;
}

void* LockResource(HGLOBAL loaded) { return loaded; }

DWORD SizeofResource(HINSTANCE module, HRSRC resource) {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    const ResourceEntry* e = entryOf(module, resource);
    return e ? e->size : 0;
}

namespace {

// The type or name pointers of a module's entries that `pick` chooses, each
// once, in table order; copied under the lock so the callbacks run without
// it. False for an unknown module.
template <class Pick>
bool collect(HINSTANCE module, Pick pick, std::vector<char*>* out) {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    const Module* m = moduleOf(module);
    if (!m)
        return false;
    for (std::size_t i = 0; i < m->count; ++i) {
        // A null from pick leaves the entry out.
        char* p = pick(m->entries[i]);
        if (!p)
            continue;
        bool seen = false;
        // Numbers are equal when the pointers are. Texts are compared by content, because entries
        // with the same name may hold separate copies. Types 3, 3, 14 come out as 3, 14.
        for (char* s : *out)
            seen = seen || s == p || (!IS_INTRESOURCE(s) && !IS_INTRESOURCE(p) && std::strcmp(s, p) == 0);
        if (!seen)
            out->push_back(p);
    }
    return true;
}

}  // namespace

BOOL EnumResourceTypes(HINSTANCE module, ENUMRESTYPEPROC proc, LONG_PTR param) {
    std::vector<char*> types;
    if (!proc ||
        !collect(
            module, [](const ResourceEntry& e) { return asPointer(e.typeId, e.typeName); }, &types) ||
        types.empty())
        return FALSE;
    // Stopping early still answers TRUE; FALSE is kept for having nothing to enumerate.
    for (char* t : types)
        if (!proc(module, t, param))
            break;
    return TRUE;
}

BOOL EnumResourceNames(HINSTANCE module, const char* type, ENUMRESNAMEPROC proc, LONG_PTR param) {
    std::vector<char*> names;
    auto pick = [type](const ResourceEntry& e) {
        return matches(e.typeId, e.typeName, type) ? asPointer(e.nameId, e.nameText) : nullptr;
    };
    if (!proc || !collect(module, pick, &names) || names.empty())
        return FALSE;
    for (char* n : names)
        if (!proc(module, type, n, param))
            break;
    return TRUE;
}

bool findResourceBytes(HINSTANCE module, const char* name, const char* type, const BYTE** data, DWORD* size) {
    // Each step locks and unlocks by itself. The holder stays valid in between because modules are
    // never removed.
    const HINSTANCE holder = resourceModuleFor(module, name, type);
    const HRSRC found = holder ? FindResource(holder, name, type) : nullptr;
    if (!found)
        return false;
    *data = static_cast<const BYTE*>(LockResource(LoadResource(holder, found)));
    *size = SizeofResource(holder, found);
    return *data != nullptr;
}

DWORD resourceBytesFrom(const void* p) {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    const auto* at = static_cast<const unsigned char*>(p);
    for (const Module& m : r.modules)
        for (std::size_t i = 0; i < m.count; ++i) {
            const ResourceEntry& e = m.entries[i];
            // Compared as integers: the pointer may belong to no array here.
            const auto begin = reinterpret_cast<std::uintptr_t>(e.data), here = reinterpret_cast<std::uintptr_t>(at);
            // The end is exclusive. For a resource of 100 bytes, a pointer 16 bytes in gives 84,
            // and one just past the last byte is not inside.
            if (here >= begin && here < begin + e.size)
                return static_cast<DWORD>(begin + e.size - here);
        }
    return 0;
}

}  // namespace win
