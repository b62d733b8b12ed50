// What the object browser lists and what its declaration page says, apart
// from any window: the browsable classes and enums, the members of a class
// (properties, functions, events) or the items of an enum, each with its
// label, icon and font, in the browser's order; and the declaration of a
// chosen entry with its owner, summary and warnings. The reflection
// metadata decides what is shown: an entry must be browsable, a deprecated
// one shows only with the switch ShowDepricatedObjects (struck out), a
// preliminary one only with ShowPreliminaryObjects (in italics); an entry
// without metadata is shown.
#pragma once

#include <string>
#include <vector>

namespace VNT {

namespace Reflection {
class ClassDescriptor;
class EnumDescriptor;
namespace Metadata {
class Reflection;
}  // namespace Metadata
}  // namespace Reflection

struct ObjectBrowserSwitches {
    bool showDeprecated = false;
    bool showPreliminary = true;
};

struct ObjectBrowserEntry {
    // The sort rank of the kinds: classes, functions, properties, events,
    // enums, enum items.
    enum Kind { Class = 0, Function = 1, Property = 2, Event = 3, Enum = 4, EnumItem = 5 };
    Kind kind = Class;
    std::string label;
    int icon = 0;
    bool struckOut = false;
    bool italic = false;
    // The descriptor the entry stands for (a class, enum, enum item or
    // member descriptor of its kind); descriptors live for the whole run.
    const void* descriptor = nullptr;
};

// Every class that passes the rule (a hidden class does not hide the
// classes derived from it), then every enum; sorted.
std::vector<ObjectBrowserEntry> objectBrowserClasses(const Reflection::Metadata::Reflection* metadata,
                                                     ObjectBrowserSwitches switches);
// The class's editor-visible properties, its functions ("Name(a, b)") and
// its events that pass the rule; sorted: functions, properties, events,
// each by name in byte order.
std::vector<ObjectBrowserEntry> objectBrowserMembers(const Reflection::ClassDescriptor& owner,
                                                     const Reflection::Metadata::Reflection* metadata,
                                                     ObjectBrowserSwitches switches);
std::vector<ObjectBrowserEntry> objectBrowserEnumItems(const Reflection::EnumDescriptor& descriptor);

// The declaration page's content for an entry (null: nothing chosen).
struct ObjectBrowserDeclaration {
    std::string declaration;
    bool hasOwner = false;
    std::string owner;
    // HTML from the metadata, shown as it is.
    std::string summary;
    bool deprecated = false;
    bool preliminary = false;
};
ObjectBrowserDeclaration objectBrowserDeclaration(const ObjectBrowserEntry* entry,
                                                  const Reflection::Metadata::Reflection* metadata);

// The script that fills the declaration page's elements ("Declaration",
// "OwnerDiv", "Owner", "SummaryDiv", "Summary", "DeprecatedElement",
// "PreliminaryElement"); a missing element is left out.
std::string objectBrowserFillScript(const ObjectBrowserDeclaration& declaration);

// The resize rule: the member list's new height when the browser's client
// height goes from oldHeight to newHeight, the member list being `current`
// high. It takes up the change but leaves at least 150 pixels below it for
// the declaration page, and keeps at least 50.
int objectBrowserMemberRowHeight(int current, int oldHeight, int newHeight);

}  // namespace VNT
