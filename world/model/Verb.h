// A named command of the studio or the game: it answers whether it is
// enabled and checked, and does its work. Verbs live in verb containers,
// entered under their interned name by their constructor.
#pragma once

#include "core/Debugable.h"

#include <string>

namespace VNT {

class IDataState;
class Instance;
class Name;
class VerbContainer;

class Verb : public Debugable {
public:
    // Declares the name and enters the verb in the container (which must
    // not be null), in front of any verb already entered under that name.
    Verb(VerbContainer* container, const std::string& name);
    // Leaves the container, which then finds the verb entered under the
    // name before this one again, if any.
    virtual ~Verb();
    Verb(const Verb&) = delete;
    Verb& operator=(const Verb&) = delete;

    const Name& getName() const { return *name; }
    VerbContainer* getContainer() const { return container; }

    virtual bool isEnabled() const { return true; }
    virtual bool isChecked() const { return false; }
    virtual void doIt(IDataState* dataState) = 0;

    // Every verb that edits the world checks this first: a network client
    // without a server may not edit; throws std::runtime_error
    // "Insufficinet permissions" then. Solo games, the studio and servers
    // pass.
    static void checkPermissions(const Instance* dataModel);

private:
    friend class VerbContainer;
    const Name* name;
    VerbContainer* container;
};

}  // namespace VNT
