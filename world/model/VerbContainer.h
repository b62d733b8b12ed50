// Name-keyed verbs, chained to a parent container that lookups fall back
// to: a view's verbs, then the workspace's, then the data model's.
#pragma once

#include <map>
#include <string>

namespace VNT {

class Verb;

class VerbContainer {
public:
    explicit VerbContainer(VerbContainer* parent = nullptr) : parentContainer(parent) {}
    virtual ~VerbContainer();
    VerbContainer(const VerbContainer&) = delete;
    VerbContainer& operator=(const VerbContainer&) = delete;

    // The container that lookups fall back to. (Named apart from the
    // instance tree's parent, which the containers of the tree also have.)
    void setParentContainer(VerbContainer* parent) { parentContainer = parent; }
    VerbContainer* getParentContainer() const { return parentContainer; }

    // The verb of that name here or in the parents; null when none.
    Verb* getVerb(const std::string& name) const;

private:
    friend class Verb;
    void addVerb(Verb* verb);
    void removeVerb(Verb* verb);

    VerbContainer* parentContainer;
    std::map<std::string, Verb*> verbs;
};

}  // namespace VNT
