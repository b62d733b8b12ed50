// The reflection metadata: what a file gives, what the load adds, the
// lookups, the built-in entries after a file that cannot be read, and the
// shipped file against the program's classes and its icon strip.
#include "studio/panes/ReflectionMetadata.h"

#include "core/reflection/ClassDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "support/TempFolder.h"

#include "ProgramClasses.h"

#include <gtest/gtest.h>

#include <fstream>

namespace VNT {

namespace {

namespace meta = Reflection::Metadata;
using MetadataRoot = meta::Reflection;

// The value goes in as it stands, without escaping, so a caller must pass text that is already
// valid XML content. For example, type "int", name "ExplorerOrder" and value "3" give <int
// name="ExplorerOrder">3</int>.
std::string metaProp(const char* type, const char* name, const std::string& value) {
    return std::string("<") + type + " name=\"" + name + "\">" + value + "</" + type + ">";
}

// An "Item" element of the class with the properties and children.
std::string metaItem(const char* className, const std::string& properties, const std::string& children = "") {
    // The Properties element is written even when it is empty, and nested items follow it as
    // siblings instead of going inside it.
    return std::string("<Item class=\"") + className + "\"><Properties>" + properties + "</Properties>" + children +
           "</Item>";
}

// Each entry has the same Item class; the class it describes is given by its Name property alone.
std::string metaClass(const char* name, const std::string& more = "", const std::string& children = "") {
    return metaItem(meta::sReflectionMetadataClass, metaProp("string", "Name", name) + more, children);
}

std::string metaDocument(const std::string& classes) {
    return "<vantor version=\"4\">" + metaItem(meta::sReflectionMetadataClasses, "", classes) + "</vantor>";
}

// The folder must stay declared before the path: members are initialised in declaration order, and
// the path is built from the folder's. The temporary stream closes at the end of its statement, so
// the text is on disk before anyone loads it.
struct MetaFile {
    testing_support::TempFolder folder;
    std::string path;
    explicit MetaFile(const std::string& text) : path(folder.path + "/ReflectionMetadata.xml") {
        std::ofstream(path, std::ios::binary) << text;
    }
};

// Calls load on a fresh root directly, where the later tests go through loadFile. The MetaFile is
// destroyed on return, so the root has to hold all it needs by then.
std::shared_ptr<MetadataRoot> metaLoaded(const std::string& text) {
    MetaFile file(text);
    auto root = Creatable<Instance>::createInstance<MetadataRoot>();
    root->load(file.path);
    return root;
}

const Reflection::ClassDescriptor& metaDescriptor(const char* name) {
    // The root descriptor is fetched directly, not looked up by name.
    if (std::string(name) == "<<<ROOT>>>")
        return Reflection::ClassDescriptor::rootDescriptor();
    const Reflection::ClassDescriptor* found = Reflection::ClassDescriptor::findClass(Name::lookup(name));
    // ASSERT_NE would need a void function, so an unknown name is recorded as a failure and
    // Instance's descriptor keeps the returned reference valid.
    EXPECT_NE(found, nullptr) << name;
    return found ? *found : Instance::classDescriptor();
}

}  // namespace

TEST(ExplorerMetadata, LoadAppendsTheMissingHiddenClassesAndHidesListedOnes) {
    const auto root = metaLoaded(metaDocument(
        metaClass("Part", metaProp("int", "ExplorerOrder", "3") + metaProp("int", "ExplorerImageIndex", "7")) +
        metaClass("ReflectionMetadataClass",
                  metaProp("bool", "Browsable", "true") + metaProp("string", "summary", "kept"))));
    const meta::Classes* classes = root->getClasses();
    ASSERT_NE(classes, nullptr);
    const auto list = classes->getChildren();
    // The file's two, then the nine hidden ones it lacked, in their order.
    ASSERT_EQ(list->size(), 11u);
    // Index 2 is the first entry after the two that the file lists.
    std::vector<std::string> appended;
    for (std::size_t i = 2; i < list->size(); ++i)
        appended.push_back((*list)[i]->getName());
    // ReflectionMetadataClass is left out because the file already lists it, and load must not add
    // a second entry. Comparing whole vectors checks the order too.
    std::vector<std::string> expected;
    for (const char* name : meta::kHiddenClasses)
        if (std::string(name) != meta::sReflectionMetadataClass)
            expected.push_back(name);
    EXPECT_EQ(appended, expected);
    for (const auto& child : *list) {
        const auto* entry = dynamic_cast<const meta::Class*>(child.get());
        ASSERT_NE(entry, nullptr);
        // Part never mentions Browsable and stays true by default, while ReflectionMetadataClass
        // asks for true and is still forced to false.
        EXPECT_EQ(entry->browsable, child->getName() == "Part") << child->getName();
    }
    // The summary shows that load changed the listed entry in place and did not replace it.
    const auto* listed = dynamic_cast<const meta::Class*>((*list)[1].get());
    EXPECT_EQ(listed->summary, "kept");
    const auto* part = dynamic_cast<const meta::Class*>((*list)[0].get());
    EXPECT_EQ(part->explorerOrder, 3);
    EXPECT_EQ(part->explorerImageIndex, 7);
}

TEST(ExplorerMetadata, ClassLookupsFollowTheBaseChainOnlyWhenAsked) {
    // PVInstance and Instance are the only listed bases, so Model has to climb to reach an entry.
    // The second Part carries 99 to expose a lookup that takes the last duplicate. Nothing here
    // lists the root, so its row relies on an entry that load appends.
    const auto root =
        metaLoaded(metaDocument(metaClass("PVInstance", metaProp("int", "ExplorerOrder", "10")) + metaClass("Part") +
                                metaClass("Part", metaProp("int", "ExplorerOrder", "99")) + metaClass("Instance")));
    struct Case {
        const char* className;
        bool searchBases;
        const char* found;  // null: no entry
        int order;
    } cases[] = {
        {"Part", false, "Part", -1},  // the first of two entries; an absent order stays -1
        {"Part", true, "Part", -1},
        {"Model", false, nullptr, 0},       // no own entry
        {"Model", true, "PVInstance", 10},  // the nearest base with one
        {"Script", true, "Instance", -1},   // every chain ends at the hidden entry
        {"<<<ROOT>>>", true, "<<<ROOT>>>", -1},
    };
    for (const Case& c : cases) {
        const meta::Class* found = root->findClass(metaDescriptor(c.className), c.searchBases);
        if (!c.found) {
            EXPECT_EQ(found, nullptr) << c.className;
            continue;
        }
        ASSERT_NE(found, nullptr) << c.className;
        EXPECT_EQ(found->getName(), c.found) << c.className;
        EXPECT_EQ(found->explorerOrder, c.order) << c.className;
        // No entry in this file sets an image index, so each one found has the default 0, unlike
        // the order, whose default is -1.
        EXPECT_EQ(found->explorerImageIndex, 0) << c.className;
    }
}

// Name is declared by Instance, so the lookup must pass over the member of the same name under
// Part, and then take the first of Instance's two property lists. Either mistake would give
// "second".
TEST(ExplorerMetadata, MemberLookupsUseTheDeclaringClassAndTheFirstList) {
    const std::string nameMember = metaItem(
        meta::sReflectionMetadataMember, metaProp("string", "Name", "Name") + metaProp("string", "summary", "first"));
    const std::string otherName = metaItem(
        meta::sReflectionMetadataMember, metaProp("string", "Name", "Name") + metaProp("string", "summary", "second"));
    const auto root =
        metaLoaded(metaDocument(metaClass("Part", "", metaItem(meta::sReflectionMetadataProperties, "", otherName)) +
                                metaClass("Instance", "",
                                          metaItem(meta::sReflectionMetadataProperties, "", nameMember) +
                                              metaItem(meta::sReflectionMetadataProperties, "", otherName))));
    const meta::Member* member = root->findProperty(*Instance::nameDescriptor);
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->summary, "first");
    // A property that no list mentions gives null, even though its class has an entry.
    EXPECT_EQ(root->findProperty(*Instance::parentDescriptor), nullptr);
}

TEST(ExplorerMetadata, UnreadableFilesLeaveTheBuiltInEntries) {
    struct Case {
        const char* what;
        std::string text;
        bool write;
    } cases[] = {
        {"missing", "", false},
        {"empty", "", true},
        {"not XML", "this is not a metadata file", true},
        {"cut short", "<vantor><Item class=\"ReflectionMetadataClasses\"><Properties>", true},
        {"foreign", "<vantor><Item class=\"Part\"><Properties/></Item></vantor>", true},
    };
    // A new folder for each row keeps a file written by an earlier row from standing in for the
    // missing one.
    for (const Case& c : cases) {
        testing_support::TempFolder folder;
        const std::string path = folder.path + "/ReflectionMetadata.xml";
        if (c.write)
            std::ofstream(path, std::ios::binary) << c.text;
        const auto root = ReflectionMetadata::loadFile(path);
        ASSERT_NE(root, nullptr) << c.what;
        ASSERT_NE(root->getClasses(), nullptr) << c.what;
        // Ordinary classes are shown through "Instance"; the hidden ones
        // keep entries of their own that the explorer skips.
        const meta::Class* part = root->findClass(metaDescriptor("Part"), true);
        ASSERT_NE(part, nullptr) << c.what;
        // The order decides whether the explorer shows a class, separately from browsable: this
        // entry has an order of 0 or more and yet is not browsable.
        EXPECT_GE(part->explorerOrder, 0) << c.what;
        EXPECT_FALSE(part->browsable) << c.what;  // the entry of "Instance"
        // The variable hides the namespace alias of the same name, but lookup before :: ignores
        // variables, so the initialiser still compiles.
        const meta::Class* meta = root->findClass(metaDescriptor(meta::sReflectionMetadataClass), true);
        ASSERT_NE(meta, nullptr) << c.what;
        EXPECT_LT(meta->explorerOrder, 0) << c.what;
    }
}

TEST(ExplorerMetadata, TheShippedFileCoversEveryClassWithIconsOfTheStrip) {
    // VANTOR_FIXTURES must be a string literal, as it is joined to the path by adjacency. An
    // unreadable file yields built-in entries and not null, so a wrong path shows up only in the
    // checks below.
    const auto root = ReflectionMetadata::loadFile(VANTOR_FIXTURES "/../../content/ReflectionMetadata.xml");
    ASSERT_NE(root->getClasses(), nullptr);
    // Must match the number of images in the strip; valid indices run from 0 to 44.
    const int iconCount = 45;
    // The program's classes, not the probes other tests register.
    ASSERT_FALSE(programClassNames().empty());
    for (const std::string& name : programClassNames()) {
        // Bases are not searched, since an entry inherited from Instance would hide a class
        // missing from the file.
        const meta::Class* own = root->findClass(metaDescriptor(name.c_str()), false);
        ASSERT_NE(own, nullptr) << name << " has no entry: run make-reflection-metadata";
        EXPECT_GE(own->explorerImageIndex, 0) << name;
        EXPECT_LT(own->explorerImageIndex, iconCount) << name;
    }
    struct Case {
        const char* className;
        bool shown;
    } cases[] = {
        {"Workspace", true},
        {"Lighting", true},
        {"Players", true},
        {"Model", true},
        {"Part", true},
        {"Script", true},
        {"Selection", false},
        {"ChangeHistoryService", false},
        {"DataModel", false},
        {"Instance", false},
        {meta::sReflectionMetadata, false},
    };
    // Zero counts as shown; only a negative order hides a class. Bases are searched here, as a
    // class may take its order from an inherited entry.
    for (const Case& c : cases)
        EXPECT_EQ(root->findClass(metaDescriptor(c.className), true)->explorerOrder >= 0, c.shown) << c.className;
}

}  // namespace VNT
