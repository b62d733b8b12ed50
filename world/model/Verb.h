// A named command of the studio or the game: it answers whether it is
// enabled and checked, and does its work. Verbs live in verb containers.
#pragma once

#include <string>

namespace VNT {

class IDataState;
class VerbContainer;

class Verb {
public:
    // Enters the verb in the container under its name.
    Verb(VerbContainer* container, const std::string& name);
    // Leaves the container.
    virtual ~Verb();
    Verb(const Verb&) = delete;
    Verb& operator=(const Verb&) = delete;

    const std::string& getName() const { return name; }
    virtual bool isEnabled() const { return true; }
    virtual bool isChecked() const { return false; }
    virtual void doIt(IDataState* dataState) = 0;

private:
    friend class VerbContainer;
    VerbContainer* container;
    std::string name;
};

}  // namespace VNT
