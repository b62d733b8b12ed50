/*
 * Adds textual references between the items of one document to the merge binder. Each bind call
 * offers the value to the base class first and handles only what it refuses: announced referents
 * go into one list, references waiting for them into another. resolveReferences has to run after
 * the reading; it matches the two lists by text and then lets the base class resolve its own.
 */
#include "core/xml/ArchiveBinder.h"

#include "core/Instance.h"
#include "core/Name.h"
#include "core/xml/XmlElement.h"
#include "core/xml/XmlNameValuePair.h"

#include <string_view>
#include <unordered_map>

namespace VNT {

namespace {

// The referent text of a value that the merge binder refused: a text, or a
// Name's text. Other kinds carry no referent.
bool referentText(XmlNameValuePair& value, std::string& text) {
    if (value.getString(text))
        return true;
    const Name* name = nullptr;
    if (value.getKind() == XmlNameValuePair::NAME && value.getValue(name)) {
        text = name->toString();
        return true;
    }
    return false;
}

}  // namespace

bool ArchiveBinder::bindReferent(XmlNameValuePair& referent, Instance* instance) {
    if (MergeBinder::bindReferent(referent, instance))
        return true;
    std::string text;
    if (!referentText(referent, text))
        return false;
    referents.emplace_back(std::move(text), shared_from(instance));
    return true;
}

bool ArchiveBinder::bindReference(XmlNameValuePair& value, Instance* owner, const IIDREF& setter) {
    if (MergeBinder::bindReference(value, owner, setter))
        return true;
    std::string text;
    referentText(value, text);
    // Only the setter's address is kept, so the setter must live until the resolve. The owner is
    // held weakly and may be gone by then, in which case its reference is skipped.
    pendingTexts.push_back(PendingText{std::move(text), shared_from(owner), &setter});
    return true;
}

void ArchiveBinder::itemRead(XmlElement& parent, XmlElement& item) {
    if (documentRoot)
        documentRoot->releaseItemsBefore(parent, &item);
}

bool ArchiveBinder::resolveReferences() {
    bool allFound = true;
    std::vector<PendingText> texts;
    // Swapping the queue out leaves it empty, so a second call does not assign the same references
    // again.
    texts.swap(pendingTexts);
    // The keys are views into the strings held by referents, so that list must not change while
    // the table is in use.
    std::unordered_map<std::string_view, const std::shared_ptr<Instance>*> table;
    if (!texts.empty()) {
        table.reserve(referents.size());
        // A text announced twice keeps the later instance.
        for (const auto& [text, instance] : referents)
            table[text] = &instance;
    }
    for (const PendingText& pending : texts) {
        auto it = table.find(pending.text);
        std::shared_ptr<Instance> target;
        if (it != table.end())
            target = *it->second;
        else
            allFound = false;
        if (std::shared_ptr<Instance> owner = pending.owner.lock())
            pending.setter->assignReference(owner.get(), target);
    }
    // Runs even when a text was not found, so the base class's references are still resolved and
    // only the result reports the miss.
    const bool base = MergeBinder::resolveReferences();
    return base && allFound;
}

}  // namespace VNT
