// Interned, immutable names: one object per distinct text, compared by
// identity. Class names, member names, categories, XML tags and service
// names are all names.
#pragma once

#include <atomic>
#include <memory>
#include <string>

namespace VNT {

class Name {
public:
    // The unique name of a text, created on its first declaration. A
    // dictionaryIndex other than -1 replaces the name's stored index. A null
    // text gives the null name.
    static const Name& declare(const char* text, int dictionaryIndex = -1);

    // The name of a text that was declared before, else the null name.
    // Never creates a name.
    static const Name& lookup(const std::string& text);
    static const Name& lookup(const char* text);

    // A name outside the dictionary, owned by the caller: lookup and declare
    // never find it. For texts from outside the process (a peer's id
    // scopes) whose memory must be returned when they are no longer used.
    static std::shared_ptr<const Name> makeUnlisted(const std::string& text);
    // Interns the well-known names with their fixed dictionary indices;
    // called by the core library's registration.
    static void declareWellKnownNames();

    // The name of the empty text (dictionary index 0): stands for "no name".
    static const Name& getNullName();

    // Three-way order of sorted name lists: a null pointer and the null name
    // are empty and sort first; otherwise byte-wise text order.
    static int compare(const Name* a, const Name* b);

    const std::string& toString() const { return text; }
    const char* c_str() const { return text.c_str(); }
    int getDictionaryIndex() const { return dictionaryIndex.load(std::memory_order_relaxed); }
    bool isNull() const { return this == &getNullName(); }

    Name(const Name&) = delete;
    Name& operator=(const Name&) = delete;

private:
    Name(const std::string& text, int dictionaryIndex);
    ~Name() = default;

    std::atomic<int> dictionaryIndex;
    const std::string text;
};

inline bool operator==(const Name& a, const Name& b) { return &a == &b; }
inline bool operator!=(const Name& a, const Name& b) { return &a != &b; }

}  // namespace VNT
