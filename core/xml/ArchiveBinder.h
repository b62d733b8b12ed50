// The reference binder of every load of a whole document (files, the
// clipboard, copies): on top of the merge binder it keeps the table of
// textual referents ("VNT%d") that items announce, and resolves the
// reference properties that name them once the whole document was read, so a
// reference may stand before the item it points to.
#pragma once

#include "core/xml/MergeBinder.h"

#include <utility>
#include <memory>
#include <string>
#include <vector>

namespace VNT {

class ArchiveBinder : public MergeBinder {
public:
    ArchiveBinder() = default;
    // A binder for a load after which the parsed document is not needed: the
    // items read go back to the document's memory (see
    // XmlElement::releaseItemsBefore), as the reader moves on.
    explicit ArchiveBinder(XmlElement& documentRoot) : documentRoot(&documentRoot) {}

    // A textual referent enters the table (a text announced twice keeps the
    // later instance; an item with no instance enters an empty one).
    bool bindReferent(XmlNameValuePair& referent, Instance* instance) override;
    // A textual referent is kept for the resolve.
    bool bindReference(XmlNameValuePair& value, Instance* owner, const IIDREF& setter) override;
    // Assigns each kept reference its instance, or no instance for a text
    // that no item announced; then the merge binder's queue. True when the
    // base answered true and every text was found.
    bool resolveReferences() override;
    void itemRead(XmlElement& parent, XmlElement& item) override;

private:
    struct PendingText {
        // The referent text (the tree may be gone by the resolve).
        std::string text;
        std::weak_ptr<Instance> owner;
        const IIDREF* setter;
    };
    XmlElement* documentRoot = nullptr;

    // The referents in the order they were announced. Most documents name
    // few of them in references: the table by text is made at the resolve,
    // and only when some reference waits for it.
    std::vector<std::pair<std::string, std::shared_ptr<Instance>>> referents;
    std::vector<PendingText> pendingTexts;
};

}  // namespace VNT
