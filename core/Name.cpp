#include "core/Name.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string_view>
#include <unordered_map>

namespace VNT {

namespace {

// The dictionary and its mutex are made on first use so that names can be
// declared from anywhere, in any order, static initialisers included. Both live until the
// process ends: names are referred to by plain pointers from everywhere,
// including from objects that are themselves destroyed at exit.
struct Dictionary {
    std::mutex mutex;
    std::map<std::string, Name*> names;
};

Dictionary& dictionary() {
    static Dictionary* d = new Dictionary;
    return *d;
}

// Each thread keeps the names it has met, keyed by views of their own
// texts (names are never freed), so that repeated lookups of the same texts
// take neither the lock nor a search of the whole dictionary. The cache
// goes with its thread; lookups after that (from destructors run at exit)
// use the dictionary alone.
typedef std::unordered_map<std::string_view, const Name*> ThreadCache;

thread_local ThreadCache* cacheOfThread = nullptr;
thread_local bool cacheGone = false;

struct ThreadCacheOwner {
    ~ThreadCacheOwner() {
        delete cacheOfThread;
        cacheOfThread = nullptr;
        cacheGone = true;
    }
};

ThreadCache* threadCache() {
    if (cacheOfThread || cacheGone)
        return cacheOfThread;
    thread_local ThreadCacheOwner owner;
    (void)owner;
    cacheOfThread = new ThreadCache;
    return cacheOfThread;
}

// In front of the cache, the names met last by a cheap hash of the text:
// loading repeats a few property names over and over.
struct RecentName {
    const Name* name;
    std::size_t size;
};
constexpr std::size_t recentSlots = 64;
thread_local RecentName recentNames[recentSlots];

RecentName& recentSlot(std::string_view text) {
    const std::size_t size = text.size();
    std::size_t hash = size;
    if (size != 0) {
        const auto byte = [&](std::size_t i) { return static_cast<std::size_t>(static_cast<unsigned char>(text[i])); };
        hash = hash * 7 ^ byte(0) * 31 ^ byte(size / 2) * 131 ^ byte(size - 1) * 17;
    }
    return recentNames[hash % recentSlots];
}

const Name* cached(std::string_view text) {
    RecentName& slot = recentSlot(text);
    if (slot.name && slot.size == text.size() && std::memcmp(slot.name->c_str(), text.data(), text.size()) == 0)
        return slot.name;
    ThreadCache* cache = threadCache();
    if (!cache)
        return nullptr;
    auto it = cache->find(text);
    if (it == cache->end())
        return nullptr;
    slot = RecentName{it->second, text.size()};
    return it->second;
}

void remember(const Name& name) {
    if (ThreadCache* cache = threadCache())
        cache->emplace(std::string_view(name.toString()), &name);
    recentSlot(name.toString()) = RecentName{&name, name.toString().size()};
}

}  // namespace

Name::Name(const std::string& text, int dictionaryIndex) : dictionaryIndex(dictionaryIndex), text(text) {}

const Name& Name::declare(const char* text, int dictionaryIndex) {
    if (!text)
        return getNullName();
    if (dictionaryIndex == -1)
        if (const Name* known = cached(text))
            return *known;
    Dictionary& d = dictionary();
    const Name* result;
    {
        std::lock_guard<std::mutex> lock(d.mutex);
        auto it = d.names.find(text);
        if (it != d.names.end()) {
            if (dictionaryIndex != -1)
                it->second->dictionaryIndex.store(dictionaryIndex, std::memory_order_relaxed);
            result = it->second;
        } else {
            Name* name = new Name(text, dictionaryIndex);
            d.names.emplace(name->text, name);
            result = name;
        }
    }
    remember(*result);
    return *result;
}

const Name& Name::lookup(const std::string& text) {
    if (const Name* known = cached(text))
        return *known;
    Dictionary& d = dictionary();
    const Name* result = nullptr;
    {
        std::lock_guard<std::mutex> lock(d.mutex);
        auto it = d.names.find(text);
        if (it != d.names.end())
            result = it->second;
    }
    // Only names that exist are remembered: one declared later must be
    // found then.
    if (!result)
        return getNullName();
    remember(*result);
    return *result;
}

const Name& Name::lookup(const char* text) {
    if (!text)
        return getNullName();
    if (const Name* known = cached(text))
        return *known;
    return lookup(std::string(text));
}

std::shared_ptr<const Name> Name::makeUnlisted(const std::string& text) {
    return std::shared_ptr<const Name>(new Name(text, -1), [](const Name* name) { delete name; });
}

const Name& Name::getNullName() {
    static const Name& null = declare("", 0);
    return null;
}

int Name::compare(const Name* a, const Name* b) {
    if (a == b)
        return 0;
    const std::string empty;
    const std::string& ta = a ? a->text : empty;
    const std::string& tb = b ? b->text : empty;
    int c = ta.compare(tb);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

void Name::declareWellKnownNames() {
    static const struct {
        int index;
        const char* text;
    } names[] = {
        {1, "null"},      {2, "nil"},       {3, "xsi:nil"},     {4, "xsi:type"},
        {5, "xmlns:xsi"}, {6, "root"},      {7, "referent"},    {9, "vantor"},
        {10, "version"},  {11, "External"}, {12, "Ref"},        {13, "token"},
        {14, "name"},     {21, "Refs"},     {23, "X"},          {24, "Y"},
        {25, "Z"},        {26, "R00"},      {27, "R01"},        {28, "R02"},
        {29, "R10"},      {30, "R11"},      {31, "R12"},        {32, "R20"},
        {33, "R21"},      {34, "R22"},      {35, "R"},          {36, "G"},
        {37, "B"},        {38, "class"},    {39, "Item"},       {40, "Properties"},
        {41, "Feature"},  {45, "hash"},     {48, "mimeType"},   {49, "xsi:noNamespaceSchemaLocation"},
        {1000, "Part"},   {1001, "CFrame"}, {1002, "Position"}, {2000, "Model"},
        {3000, "Name"},   {3001, "Parent"},
    };
    Name::getNullName();
    for (const auto& n : names)
        Name::declare(n.text, n.index);
}

}  // namespace VNT
