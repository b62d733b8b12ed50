// The Insert menu's verbs: an image laid on the one selected part as a decal
// or texture ("InsertDecal", "InsertTexture"), an instance of a chosen class
// under the selection ("Insert Object") and a service of the game ("Insert
// Service"). What the user picks (an image file, a class from the list of
// insertable classes) comes from the studio's prompts; a verb whose prompt
// is cancelled changes nothing. Failures are std::runtime_errors that the
// command routing shows in a message box.
#pragma once

#include "editing/verbs/EditSelectionVerb.h"
#include "editing/verbs/RunStateVerb.h"

#include <memory>
#include <string>

namespace VNT {

class DataModel;
class Instance;

// The image kinds a decal may show: the open-file dialog's filter.
constexpr unsigned kImageFilterString = 132;
// The insert-object dialog with a target, and the insert-service one.
constexpr unsigned kInsertObjectDialog = 107;
constexpr unsigned kInsertServiceDialog = 214;

// What the insert verbs ask the user.
class InsertPrompts {
public:
    virtual ~InsertPrompts() = default;

    // An open-file dialog with the filter text; false when it was not
    // confirmed. `title` is the chosen file's title (its name without the
    // folder and extension).
    virtual bool chooseFile(const std::string& filter, std::string& path, std::string& title) = 0;

    struct ClassChoice {
        // The dialog was confirmed (OK).
        bool confirmed = false;
        // The preset name when no item was chosen, else the chosen class.
        std::string className;
        // The chosen class's prototype; empty when no item was chosen.
        std::shared_ptr<Instance> instance;
    };
    // The class list of the dialog template, for the target (null for
    // services), opened with the preset class selected.
    virtual ClassChoice chooseClass(unsigned dialog, const std::shared_ptr<Instance>& target,
                                    const std::string& preset) = 0;
};

// Whether the parent takes the child: never itself or one of its
// ancestors, nor a child it already has; otherwise when either side agrees.
bool acceptsChild(const Instance* parent, const Instance* child);
// True for a null parent, else acceptsChild.
bool canBeChildOf(const Instance* instance, const Instance* parent);
// Where Insert Object puts the child for the target: the target when it
// accepts the child, else the nearest of its ancestors below the place's
// root that does (a part chosen with a part selected goes beside it, into
// the Workspace); null when none does.
Instance* insertionParent(Instance* target, const Instance* child);
// Whether insertionParent finds a parent.
bool insertableUnder(const Instance* target, const Instance* child);

// The mime type of an image file by its kind (extension, any case): empty
// for kinds without one, such as TGA.
std::string imageMimeType(const std::string& path);

class InsertDecal : public EditSelectionVerb {
public:
    InsertDecal(DataModel* dataModel, InsertPrompts& prompts);
    // The one selected instance when it is a part or a special mesh.
    Instance* getTargetPart() const;
    bool isEnabled() const override;
    void doIt(IDataState* dataState) override;

protected:
    InsertDecal(const std::string& name, DataModel* dataModel, InsertPrompts& prompts);
    // The new image instance.
    virtual std::shared_ptr<Instance> createObject() const;

private:
    InsertPrompts& prompts;
};

class InsertTexture : public InsertDecal {
public:
    InsertTexture(DataModel* dataModel, InsertPrompts& prompts);

protected:
    std::shared_ptr<Instance> createObject() const override;
};

class InsertObject : public RunStateVerb {
public:
    InsertObject(DataModel* dataModel, InsertPrompts& prompts);
    // The one selected instance; the Workspace with nothing selected; null
    // with several selected.
    std::shared_ptr<Instance> getTarget() const;
    bool isEnabled() const override;
    void doIt(IDataState* dataState) override;

private:
    InsertPrompts& prompts;
};

class InsertService : public RunStateVerb {
public:
    InsertService(DataModel* dataModel, InsertPrompts& prompts);
    bool isEnabled() const override { return true; }
    void doIt(IDataState* dataState) override;

private:
    InsertPrompts& prompts;
};

}  // namespace VNT
