// Name-keyed verbs, chained to a parent container that lookups fall back
// to: a view's verbs, then the workspace's, then the data model's.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace VNT {

class Name;
class Verb;

class VerbContainer {
public:
    explicit VerbContainer(VerbContainer* parent = nullptr) : parentContainer(parent) {}
    // Deletes every verb still entered here, each once.
    virtual ~VerbContainer();
    VerbContainer(const VerbContainer&) = delete;
    VerbContainer& operator=(const VerbContainer&) = delete;

    // The container that lookups fall back to. (Named apart from the
    // instance tree's parent, which the containers of the tree also have.)
    void setParentContainer(VerbContainer* parent) { parentContainer = parent; }
    VerbContainer* getParentContainer() const { return parentContainer; }

    // The verb of that name here or in the parents; null when none, and at
    // once for the null name.
    Verb* getVerb(const Name& name) const;
    // The same for a text, which is looked up, never declared: a text no
    // code ever declared finds nothing.
    Verb* getVerb(const std::string& name) const;

private:
    friend class Verb;
    void addVerb(Verb* verb);
    void removeVerb(Verb* verb);

    VerbContainer* parentContainer;
    // Per name, the verbs entered under it, the newest last. Lookup finds
    // the newest; a verb that goes leaves only its own entry, so an older
    // verb of the same name is found again and every verb is deleted by
    // the container at most once.
    std::map<const Name*, std::vector<Verb*>> verbs;
};

}  // namespace VNT
