// Cut, Copy, Paste and PasteInto: instances travel between places, and
// between documents, as the instance XML of the place format on the
// clipboard under the format registered by the name "Vantor". Every verb is
// entered in its data model's container and runs under the data-model lock
// that the command routing holds.
#pragma once

#include "editing/verbs/DeleteVerbs.h"
#include "editing/verbs/EditSelectionVerb.h"

#include <cstddef>
#include <string_view>

namespace VNT {

class DataModel;

namespace ClipboardFormat {
// The registered number of the studio's clipboard format, registered on
// first use.
unsigned id();
// The largest payload Paste accepts; larger ones are refused unread.
constexpr std::size_t kLargestPayload = std::size_t(32) << 20;
// Parses a clipboard payload (instance XML, at most kLargestPayload bytes)
// into new unparented instances. Throws std::runtime_error for a payload
// that is too large or not a well-formed instance document; nothing is
// made then.
Instances readPayload(std::string_view text);
}  // namespace ClipboardFormat

class CopyVerb : public EditSelectionVerb {
public:
    explicit CopyVerb(DataModel* dataModel);
    // Puts the selection on the clipboard; false (the clipboard unchanged)
    // when the clipboard cannot be opened or the data not stored.
    bool copy();
    void doIt(IDataState* dataState) override;
};

class CutVerb : public DeleteBase {
public:
    explicit CutVerb(DataModel* dataModel);
    // Copies the selection through the verb "Copy" of the container, then
    // deletes it; when the copy failed the selection stays, so nothing is
    // lost.
    void doIt(IDataState* dataState) override;
};

class PasteVerb : public Verb {
public:
    // `into`: the verb "PasteInto", which inserts under the one selected
    // instance; otherwise "Paste", which lets the world place the items.
    PasteVerb(DataModel* dataModel, bool into);
    bool isEnabled() const override;
    void doIt(IDataState* dataState) override;

private:
    DataModel* dataModel;
    bool into;
};

}  // namespace VNT
