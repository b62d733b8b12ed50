// A Lua program in the world. A script does not run itself: whenever its
// place in the tree changes it looks for the nearest ancestor that owns
// scripts and accepts it, and hands itself to that owner, which passes it to
// the data model's script context when scripts may run. Leaving the owner
// or the data model stops the script's threads.
#pragma once

#include "core/content/ContentId.h"
#include "core/DescribedCreatable.h"
#include "core/Instance.h"

#include <memory>
#include <string>

namespace VNT {

class IScriptOwner;

extern const char sScript[];

class Script : public DescribedCreatable<Script, Instance, sScript> {
public:
    static void registerClass();

    Script();

    // The "Source" text; every new script shares one default text.
    const std::string& getSourceText() const { return *source; }
    // A different text is stored as a new text and raises the property
    // change; an equal one changes nothing.
    void setSource(const std::string& text);
    const ContentId& getLinkedSource() const { return linkedSource; }
    // A different id is stored, fetched once and raises the property
    // change.
    void setLinkedSource(const ContentId& id);
    bool getDisabled() const { return disabled; }
    void setDisabled(bool value);

    // The source to run: the linked content's text when "LinkedSource" is
    // set (empty when it cannot be fetched or the script is in no data
    // model), else the "Source" text.
    std::shared_ptr<const std::string> getSource() const;

    IScriptOwner* getOwner() const { return owner; }

    bool askSetParent(const Instance*) const override { return true; }

protected:
    void onAncestorChanged(const AncestorChanged& event) override;
    void onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) override;

private:
    std::shared_ptr<const std::string> source;
    ContentId linkedSource;
    bool disabled = false;
    IScriptOwner* owner = nullptr;
};

}  // namespace VNT
