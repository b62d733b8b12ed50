/*
 * Turns reflection descriptors and their optional metadata into plain data and text for the
 * browser's panes. The list functions walk the descriptors, drop the classes and members that the
 * metadata and switches hide, set label, icon and font, and sort the result. An entry keeps an
 * untyped pointer to its descriptor, and its kind is the only record of the pointer's type.
 * objectBrowserDeclaration casts back by that kind and composes the text, which
 * objectBrowserFillScript turns into JavaScript.
 */
#include "studio/panes/ObjectBrowserModel.h"

#include "core/reflection/ClassDescriptor.h"
#include "core/reflection/EnumDescriptor.h"
#include "core/reflection/FunctionDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/reflection/SignalDescriptor.h"
#include "platform/web/BridgeMessage.h"
#include "studio/panes/ReflectionMetadata.h"

#include <algorithm>
#include <cstring>

namespace VNT {

namespace {

using Reflection::ClassDescriptor;
using MetadataRoot = Reflection::Metadata::Reflection;
using MetadataItem = Reflection::Metadata::Item;

// Indices into the image list that CReflectionTreeView cuts from its icon bitmap, so they have to
// match the order of the pictures there.
constexpr int kObjectBrowserClassIcon = 3;
constexpr int kObjectBrowserFunctionIcon = 4;
constexpr int kObjectBrowserSecureFunctionIcon = 5;
constexpr int kObjectBrowserPropertyIcon = 6;
constexpr int kObjectBrowserEventIcon = 8;
constexpr int kObjectBrowserEnumIcon = 9;
constexpr int kObjectBrowserEnumItemIcon = 10;

// Each flag needs its own switch. With the default switches a preliminary item shows, but one both
// deprecated and preliminary stays hidden because showDeprecated is false.
bool objectBrowserShows(const MetadataItem* item, ObjectBrowserSwitches switches) {
    return !item || (item->browsable && (!item->deprecated || switches.showDeprecated) &&
                     (!item->preliminary || switches.showPreliminary));
}

// Each font change starts from the tree's font: an entry both deprecated
// and preliminary is shown in italics only.
void objectBrowserFont(const MetadataItem* item, ObjectBrowserEntry& entry) {
    if (!item)
        return;
    if (item->deprecated)
        entry.struckOut = true;
    if (item->preliminary) {
        entry.struckOut = false;
        entry.italic = true;
    }
}

// Orders by the kind's number, then by bytes, so capitals come first: "Zone" precedes "apple". A
// function's label includes its parenthesis, which sorts before letters, so "Get(a)" precedes
// "GetAll()". Equal labels keep the order in which they were added.
void objectBrowserSort(std::vector<ObjectBrowserEntry>& entries) {
    std::stable_sort(entries.begin(), entries.end(), [](const ObjectBrowserEntry& a, const ObjectBrowserEntry& b) {
        if (a.kind != b.kind)
            return a.kind < b.kind;
        return std::strcmp(a.label.c_str(), b.label.c_str()) < 0;
    });
}

// Walks the inheritance tree depth first. It adds the derived classes but not the descriptor
// passed in, so the root itself is not listed.
void objectBrowserAddClasses(const ClassDescriptor& descriptor, const MetadataRoot* metadata,
                             ObjectBrowserSwitches switches, std::vector<ObjectBrowserEntry>& out) {
    for (auto it = descriptor.derivedBegin(); it != descriptor.derivedEnd(); ++it) {
        const ClassDescriptor& each = **it;
        const MetadataItem* item = metadata ? metadata->findClass(each, false) : nullptr;
        if (objectBrowserShows(item, switches)) {
            ObjectBrowserEntry entry;
            entry.kind = ObjectBrowserEntry::Class;
            entry.label = each.getName().toString();
            entry.icon = kObjectBrowserClassIcon;
            entry.descriptor = &each;
            objectBrowserFont(item, entry);
            out.push_back(entry);
        }
        // Runs whether or not the class was listed; inside the condition, a hidden class would
        // take its whole subtree out of the list.
        objectBrowserAddClasses(each, metadata, switches, out);
    }
}

// An argument a of type T with the string default abc gives "T a = abc", without quotes; a void
// default adds nothing after the name.
std::string objectBrowserArguments(const Reflection::Signature& signature) {
    std::string text;
    for (const Reflection::Signature::Argument& argument : signature.arguments) {
        if (!text.empty())
            text += ", ";
        text += argument.type->getName().toString() + " " + argument.name->toString();
        if (!argument.defaultValue.isVoid()) {
            std::string value;
            if (const std::string* held = argument.defaultValue.tryGet<std::string>()) {
                value = *held;
            } else {
                // Caught for each argument, so one default that cannot be read as text becomes "?"
                // and the rest of the declaration survives.
                try {
                    value = argument.defaultValue.read<std::string>();
                } catch (const std::exception&) {
                    value = "?";  // a default without a text form
                }
            }
            text += " = " + value;
        }
    }
    return text;
}

std::string objectBrowserArgumentNames(const Reflection::Signature& signature) {
    std::string text;
    for (const Reflection::Signature::Argument& argument : signature.arguments) {
        if (!text.empty())
            text += ", ";
        text += argument.name->toString();
    }
    return text;
}

// Wraps the body in a function called at once with the element as e, the name the body has to use.
// The id goes between single quotes as it is, so it must contain none.
std::string objectBrowserElementScript(const char* id, const std::string& body) {
    return "(function(e){if(e){" + body + "}})(document.getElementById('" + id + "'));";
}

}  // namespace

std::vector<ObjectBrowserEntry> objectBrowserClasses(const MetadataRoot* metadata, ObjectBrowserSwitches switches) {
    std::vector<ObjectBrowserEntry> out;
    objectBrowserAddClasses(ClassDescriptor::rootDescriptor(), metadata, switches, out);
    // Enums get no metadata check, so the switches do not affect them. Their rank of 4 sorts them
    // after the classes, whose rank is 0.
    for (const Reflection::EnumDescriptor* each : Reflection::EnumDescriptor::allEnums()) {
        ObjectBrowserEntry entry;
        entry.kind = ObjectBrowserEntry::Enum;
        entry.label = each->getName().toString();
        entry.icon = kObjectBrowserEnumIcon;
        entry.descriptor = each;
        out.push_back(entry);
    }
    objectBrowserSort(out);
    return out;
}

std::vector<ObjectBrowserEntry> objectBrowserMembers(const ClassDescriptor& owner, const MetadataRoot* metadata,
                                                     ObjectBrowserSwitches switches) {
    std::vector<ObjectBrowserEntry> out;
    // Shared by the three loops below: applies the visibility rule, sets the font and appends.
    const auto add = [&](ObjectBrowserEntry::Kind kind, std::string label, int icon, const void* descriptor,
                         const MetadataItem* item) {
        if (!objectBrowserShows(item, switches))
            return;
        ObjectBrowserEntry entry;
        entry.kind = kind;
        entry.label = std::move(label);
        entry.icon = icon;
        entry.descriptor = descriptor;
        objectBrowserFont(item, entry);
        out.push_back(std::move(entry));
    };
    // A property that is not public is skipped before its metadata is looked up, so no switch can
    // bring it in.
    for (const Reflection::PropertyDescriptor* p : owner.properties)
        if (p->isPublic())
            add(ObjectBrowserEntry::Property, p->getName().toString(), kObjectBrowserPropertyIcon, p,
                metadata ? metadata->findProperty(*p) : nullptr);
    // A nonzero security value changes only the icon, not whether the function is listed.
    for (const Reflection::FunctionDescriptor* f : owner.functions)
        add(ObjectBrowserEntry::Function,
            f->getName().toString() + "(" + objectBrowserArgumentNames(f->signature) + ")",
            f->security != 0 ? kObjectBrowserSecureFunctionIcon : kObjectBrowserFunctionIcon, f,
            metadata ? metadata->findFunction(*f) : nullptr);
    for (const Reflection::SignalDescriptor* s : owner.signals)
        add(ObjectBrowserEntry::Event, s->getName().toString(), kObjectBrowserEventIcon, s,
            metadata ? metadata->findEvent(*s) : nullptr);
    objectBrowserSort(out);
    return out;
}

// Sorted by name, not by value: Small = 0 and Large = 1 are listed as Large, Small.
std::vector<ObjectBrowserEntry> objectBrowserEnumItems(const Reflection::EnumDescriptor& descriptor) {
    std::vector<ObjectBrowserEntry> out;
    for (const Reflection::EnumDescriptor::Item* item : descriptor.getItems()) {
        ObjectBrowserEntry entry;
        entry.kind = ObjectBrowserEntry::EnumItem;
        entry.label = item->getName().toString();
        entry.icon = kObjectBrowserEnumItemIcon;
        entry.descriptor = item;
        out.push_back(entry);
    }
    objectBrowserSort(out);
    return out;
}

// A null entry gives the defaults: empty text, no owner, no warnings. Each cast has to name
// exactly the type the list functions stored, since a void pointer carries no type to convert
// from.
ObjectBrowserDeclaration objectBrowserDeclaration(const ObjectBrowserEntry* entry, const MetadataRoot* metadata) {
    ObjectBrowserDeclaration d;
    if (!entry || !entry->descriptor)
        return d;
    const MetadataItem* item = nullptr;
    switch (entry->kind) {
    case ObjectBrowserEntry::Function: {
        const auto* f = static_cast<const Reflection::FunctionDescriptor*>(entry->descriptor);
        d.declaration = f->signature.resultType->getName().toString() + " " + f->getName().toString() + "(" +
                        objectBrowserArguments(f->signature) + ")";
        d.hasOwner = true;
        // Comes from the member's own descriptor, not from the class chosen in the class list, so
        // the two can differ for an inherited member.
        d.owner = f->owner.getName().toString();
        item = metadata ? metadata->findFunction(*f) : nullptr;
        break;
    }
    case ObjectBrowserEntry::Property: {
        const auto* p = static_cast<const Reflection::PropertyDescriptor*>(entry->descriptor);
        d.declaration = p->getType().getName().toString() + " " + p->getName().toString();
        d.hasOwner = true;
        d.owner = p->owner.getName().toString();
        item = metadata ? metadata->findProperty(*p) : nullptr;
        break;
    }
    case ObjectBrowserEntry::Event: {
        const auto* s = static_cast<const Reflection::SignalDescriptor*>(entry->descriptor);
        d.declaration = "event " + s->getName().toString() + "(" + objectBrowserArguments(s->signature) + ")";
        d.hasOwner = true;
        d.owner = s->owner.getName().toString();
        item = metadata ? metadata->findEvent(*s) : nullptr;
        break;
    }
    case ObjectBrowserEntry::EnumItem: {
        const auto* e = static_cast<const Reflection::EnumDescriptor::Item*>(entry->descriptor);
        // An item named X with value 2 reads "2: X".
        d.declaration = std::to_string(e->value) + ": " + e->getName().toString();
        break;
    }
    case ObjectBrowserEntry::Class: {
        const auto* c = static_cast<const ClassDescriptor*>(entry->descriptor);
        d.declaration = c->getName().toString();
        item = metadata ? metadata->findClass(*c, false) : nullptr;
        break;
    }
    case ObjectBrowserEntry::Enum:
        d.declaration = static_cast<const Reflection::EnumDescriptor*>(entry->descriptor)->getName().toString();
        break;
    }
    // Still null for enums, enum items and entries without metadata; the summary then stays empty
    // and both warnings stay off.
    if (item) {
        d.summary = item->summary;
        d.deprecated = item->deprecated;
        d.preliminary = item->preliminary;
    }
    return d;
}

// The page is loaded once, so each call also has to undo what the previous entry showed: both the
// shown and the hidden state are written out.
std::string objectBrowserFillScript(const ObjectBrowserDeclaration& d) {
    const auto display = [](bool shown) { return std::string(shown ? "'block'" : "'none'"); };
    std::string script;
    script += objectBrowserElementScript("Declaration", "e.innerHTML=" + web::jsonString(d.declaration) + ";");
    script += objectBrowserElementScript("OwnerDiv", "e.style.display=" + display(d.hasOwner) + ";");
    script += objectBrowserElementScript("Owner", "e.innerHTML=" + web::jsonString(d.hasOwner ? d.owner : "") + ";");
    script += objectBrowserElementScript("SummaryDiv", "e.style.display=" + display(!d.summary.empty()) + ";");
    // With no summary the old text stays in its element, and only SummaryDiv is hidden.
    if (!d.summary.empty())
        script += objectBrowserElementScript("Summary", "e.innerHTML=" + web::jsonString(d.summary) + ";");
    script += objectBrowserElementScript("DeprecatedElement", "e.style.display=" + display(d.deprecated) + ";");
    script += objectBrowserElementScript("PreliminaryElement", "e.style.display=" + display(d.preliminary) + ";");
    return script;
}

// With current 200, going from 400 to 500 gives 300, under the cap of 350; current 300 at an
// unchanged 400 is cut to 250. The floor comes last and wins over the cap: from 400 to 180, a
// current of 200 gives -20, raised to 50, which leaves 130 for the page.
int objectBrowserMemberRowHeight(int current, int oldHeight, int newHeight) {
    int height = current + (newHeight - oldHeight);
    height = std::min(height, newHeight - 150);
    return std::max(height, 50);
}

}  // namespace VNT
