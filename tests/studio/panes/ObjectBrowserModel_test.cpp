// The object browser's lists and declarations over the program's classes,
// with metadata read from small files.
#include "studio/panes/ObjectBrowserModel.h"

#include "core/reflection/ClassDescriptor.h"
#include "core/reflection/EnumDescriptor.h"
#include "core/reflection/FunctionDescriptor.h"
#include "studio/panes/ReflectionMetadata.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>

namespace VNT {

namespace {

namespace meta = Reflection::Metadata;

// A metadata root whose class list holds the given class entries, each
// "Name" with the bool flags and summary given.
struct BrowserClassMeta {
    // Goes into the XML as it stands, so it must not contain markup characters; only the summary
    // is escaped.
    const char* name;
    bool browsable, deprecated, preliminary;
    const char* summary;
};

// Writes the entries to a temporary XML file and loads that, so the tests go through the real
// metadata reader. The folder is a local, so the file is only relied on until load returns.
std::shared_ptr<meta::Reflection> browserMetadata(const std::vector<BrowserClassMeta>& classes) {
    const auto escaped = [](const std::string& text) {
        std::string out;
        // Each input character is replaced once and the output is not scanned again, so the
        // ampersand of a new "&lt;" stays single. "<b>" becomes "&lt;b&gt;" and is read back as
        // text, not as a child element.
        for (const char ch : text)
            out += ch == '<'   ? std::string("&lt;")
                   : ch == '>' ? std::string("&gt;")
                   : ch == '&' ? std::string("&amp;")
                               : std::string(1, ch);
        return out;
    };
    std::string items;
    for (const BrowserClassMeta& c : classes) {
        const auto flag = [](const char* name, bool on) {
            return std::string("<bool name=\"") + name + "\">" + (on ? "true" : "false") + "</bool>";
        };
        // The class names come from the metadata's own constants, so the file keeps matching what
        // the reader looks for. Each flag is written out as true or false, leaving none to a
        // default.
        items += std::string("<Item class=\"") + meta::sReflectionMetadataClass +
                 "\"><Properties><string name=\"Name\">" + c.name + "</string>" + flag("Browsable", c.browsable) +
                 flag("Deprecated", c.deprecated) + flag("Preliminary", c.preliminary) + "<string name=\"summary\">" +
                 escaped(c.summary) + "</string></Properties></Item>";
    }
    testing_support::TempFolder folder;
    const std::string path = folder.path + "/ReflectionMetadata.xml";
    // The stream is a temporary that ends with this statement, which flushes and closes the file
    // before load opens it.
    std::ofstream(path, std::ios::binary) << "<vantor version=\"4\"><Item class=\"" << meta::sReflectionMetadataClasses
                                          << "\"><Properties/>" << items << "</Item></vantor>";
    auto root = Creatable<Instance>::createInstance<meta::Reflection>();
    root->load(path);
    return root;
}

// The result points into the given list and is valid only as long as that list is, so callers that
// go on using an entry keep the list in a local. Returns null when no label matches, and the first
// match when several do.
const ObjectBrowserEntry* browserFind(const std::vector<ObjectBrowserEntry>& list, const std::string& label) {
    for (const ObjectBrowserEntry& e : list)
        if (e.label == label)
            return &e;
    return nullptr;
}

TEST(ObjectBrowserModel, TheClassListFollowsTheMetadataAndTheTwoSwitches) {
    // Part deprecated, Model preliminary, BasePart not browsable, Script
    // both; other classes have no entry of their own.
    const auto metadata = browserMetadata({{"Part", true, true, false, "<b>A brick</b>"},
                                           {"Model", true, false, true, ""},
                                           {"BasePart", false, false, false, ""},
                                           {"Script", true, true, true, ""}});
    struct Case {
        const char* name;
        // Filled by position: the first switch lets deprecated classes in, the second preliminary
        // ones. Part, deprecated, is missing with {false, true} and listed with {true, true};
        // Model, preliminary, is listed with {false, true} and missing with {false, false}.
        ObjectBrowserSwitches switches;
        bool listed, struckOut, italic;
    };
    // Script carries both flags and comes out italic without a strike-out, so preliminary wins
    // over deprecated in the look. BasePart stays hidden with both switches on, since they do not
    // override Browsable. Workspace has no entry and is listed plainly even with both off.
    const Case cases[] = {
        {"Part", {false, true}, false, false, false},      {"Part", {true, true}, true, true, false},
        {"Model", {false, true}, true, false, true},       {"Model", {false, false}, false, false, false},
        {"BasePart", {true, true}, false, false, false},   {"Script", {true, true}, true, false, true},
        {"Workspace", {false, false}, true, false, false},
    };
    for (const Case& c : cases) {
        const auto list = objectBrowserClasses(metadata.get(), c.switches);
        const ObjectBrowserEntry* entry = browserFind(list, c.name);
        // Presence is compared with the expectation first; the looks are then checked only for
        // entries that are there, as an absent one has none.
        ASSERT_EQ(entry != nullptr, c.listed) << c.name << " " << c.switches.showDeprecated;
        if (entry) {
            EXPECT_EQ(entry->struckOut, c.struckOut) << c.name;
            EXPECT_EQ(entry->italic, c.italic) << c.name;
            EXPECT_EQ(entry->icon, 3) << c.name;
        }
    }
    // A hidden base does not hide the classes derived from it.
    EXPECT_NE(browserFind(objectBrowserClasses(metadata.get(), {}), "Seat"), nullptr);
}

TEST(ObjectBrowserModel, ListsAreSortedByKindThenByteOrder) {
    // Null metadata is accepted: the lists are then built from the class descriptors alone.
    const auto classes = objectBrowserClasses(nullptr, {});
    const auto part = browserFind(classes, "Part");
    ASSERT_NE(part, nullptr);
    // The order of these lists matters below, where the members are taken again as lists[1].
    std::vector<std::vector<ObjectBrowserEntry>> lists{
        classes, objectBrowserMembers(*static_cast<const Reflection::ClassDescriptor*>(part->descriptor), nullptr, {})};
    // The class list holds enums too. The kind says what a descriptor points to, so it has to be
    // checked before the cast to EnumDescriptor.
    const auto anEnum = std::find_if(classes.begin(), classes.end(),
                                     [](const ObjectBrowserEntry& e) { return e.kind == ObjectBrowserEntry::Enum; });
    ASSERT_NE(anEnum, classes.end());
    lists.push_back(objectBrowserEnumItems(*static_cast<const Reflection::EnumDescriptor*>(anEnum->descriptor)));
    for (const auto& list : lists) {
        // An empty list would pass the loop below without comparing anything.
        ASSERT_FALSE(list.empty());
        for (std::size_t i = 1; i < list.size(); ++i) {
            const ObjectBrowserEntry& a = list[i - 1];
            const ObjectBrowserEntry& b = list[i];
            // Kind decides first and the label only breaks ties. strcmp compares bytes, so "Z"
            // comes before "a"; equal labels are allowed next to each other.
            EXPECT_TRUE(a.kind < b.kind || (a.kind == b.kind && std::strcmp(a.label.c_str(), b.label.c_str()) <= 0))
                << a.label << " before " << b.label;
        }
    }
    const auto& members = lists[1];
    for (const ObjectBrowserEntry& e : members) {
        if (e.kind == ObjectBrowserEntry::Function) {
            // A function's label includes its parameter list, unlike the bare name of a property
            // such as Transparency.
            EXPECT_EQ(e.label.back(), ')') << e.label;
            EXPECT_TRUE(e.icon == 4 || e.icon == 5) << e.label;
        }
        if (e.kind == ObjectBrowserEntry::Property)
            EXPECT_EQ(e.icon, 6) << e.label;
    }
    EXPECT_NE(browserFind(members, "Transparency"), nullptr);
}

TEST(ObjectBrowserModel, DeclarationsOfEachKind) {
    const auto metadata = browserMetadata({{"Part", true, true, false, "<b>A brick</b>"}});
    // Part is marked deprecated, so without the first switch it would not be listed and there
    // would be no entry to declare.
    const auto classes = objectBrowserClasses(metadata.get(), {true, true});
    const ObjectBrowserEntry* part = browserFind(classes, "Part");
    ASSERT_NE(part, nullptr);
    ObjectBrowserDeclaration d = objectBrowserDeclaration(part, metadata.get());
    EXPECT_EQ(d.declaration, "Part");
    EXPECT_FALSE(d.hasOwner);
    // The summary returns with its tags intact, undoing the escaping done when the file was
    // written.
    EXPECT_EQ(d.summary, "<b>A brick</b>");
    EXPECT_TRUE(d.deprecated);
    EXPECT_FALSE(d.preliminary);

    const auto members =
        objectBrowserMembers(*static_cast<const Reflection::ClassDescriptor*>(part->descriptor), metadata.get(), {});
    const ObjectBrowserEntry* transparency = browserFind(members, "Transparency");
    ASSERT_NE(transparency, nullptr);
    d = objectBrowserDeclaration(transparency, metadata.get());
    EXPECT_EQ(d.declaration, "float Transparency");
    EXPECT_TRUE(d.hasOwner);
    // The metadata file describes only the class Part, so a member of it has no summary to show.
    EXPECT_TRUE(d.summary.empty());
    // Transparency stands for the properties; this loop covers the start of each event and
    // function declaration, whatever members the class has.
    for (const ObjectBrowserEntry& e : members) {
        d = objectBrowserDeclaration(&e, metadata.get());
        if (e.kind == ObjectBrowserEntry::Event)
            EXPECT_EQ(d.declaration.rfind("event " + e.label + "(", 0), 0u) << d.declaration;
        if (e.kind == ObjectBrowserEntry::Function) {
            const auto* f = static_cast<const Reflection::FunctionDescriptor*>(e.descriptor);
            // The expected start is result type, space, bare name and opening bracket. rfind with
            // position 0 can match only at the very beginning, so a result of 0 means the
            // declaration starts with this text.
            const std::string head =
                f->signature.resultType->getName().toString() + " " + f->getName().toString() + "(";
            EXPECT_EQ(d.declaration.rfind(head, 0), 0u) << d.declaration;
            EXPECT_EQ(d.declaration.back(), ')') << d.declaration;
        }
    }

    const auto anEnum = std::find_if(classes.begin(), classes.end(),
                                     [](const ObjectBrowserEntry& e) { return e.kind == ObjectBrowserEntry::Enum; });
    ASSERT_NE(anEnum, classes.end());
    const auto items = objectBrowserEnumItems(*static_cast<const Reflection::EnumDescriptor*>(anEnum->descriptor));
    ASSERT_FALSE(items.empty());
    const auto* item = static_cast<const Reflection::EnumDescriptor::Item*>(items.front().descriptor);
    // An enum item is declared as its number, a colon and its label: an item of value 2 labelled
    // "X" would read "2: X". No metadata is needed for it.
    EXPECT_EQ(objectBrowserDeclaration(&items.front(), nullptr).declaration,
              std::to_string(item->value) + ": " + items.front().label);
    // A null entry is allowed and gives an empty declaration.
    EXPECT_EQ(objectBrowserDeclaration(nullptr, nullptr).declaration, "");
}

}  // namespace

}  // namespace VNT
