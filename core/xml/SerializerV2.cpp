#include "core/xml/SerializerV2.h"

#include "core/CallBudget.h"
#include "core/content/IContentProvider.h"
#include "core/IDataState.h"
#include "core/Name.h"
#include "core/settings/GlobalSettings.h"
#include "core/StandardOut.h"
#include "core/xml/ArchiveBinder.h"
#include "core/xml/TextXmlParser.h"
#include "core/xml/TextXmlWriter.h"
#include "core/xml/XmlElement.h"
#include "core/xml/XmlNames.h"

#include "V3D/Log.h"

#include <cstring>
#include <exception>
#include <iterator>
#include <set>
#include <sstream>
#include <utility>
#include <stdexcept>
#include <vector>

namespace VNT {

namespace {

[[noreturn]] void fail(const char* message) { throw std::runtime_error(message); }

// Reads a little-endian 32-bit integer; false on a short read.
bool readUInt32(std::istream& stream, std::uint32_t& value) {
    unsigned char bytes[4];
    if (!stream.read(reinterpret_cast<char*>(bytes), 4))
        return false;
    value = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
            static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    return true;
}

// The name of a content directory entry: up to 32 bytes, zero-padded when
// shorter. Content names become file names in the content cache, so only
// hexadecimal digits (a digest, or its short form) are accepted; false for
// anything else, including an empty name or bytes after the padding.
bool contentName(const char (&bytes)[32], std::string& name) {
    std::size_t length = 0;
    while (length < sizeof bytes && bytes[length] != 0)
        ++length;
    if (length == 0)
        return false;
    for (std::size_t i = length; i < sizeof bytes; ++i)
        if (bytes[i] != 0)
            return false;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = bytes[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    }
    name.assign(bytes, length);
    return true;
}

// Depth-first walk over every element of a tree, without recursion.
template <class F>
void forEachElement(XmlElement& root, F f) {
    std::vector<XmlElement*> pending{&root};
    while (!pending.empty()) {
        XmlElement* e = pending.back();
        pending.pop_back();
        f(*e);
        for (XmlElement* c = e->getFirstChild(); c; c = c->getNextSibling())
            pending.push_back(c);
    }
}

// Settings items belong to the process, not to a document: made while a
// document is read, one would become the process's own item (or fail the
// whole load where that exists). Their items, with everything below them,
// are left out with a warning.
bool isSettingsItem(const XmlElement& element, const XmlNames& n, const Name*& className) {
    if (&element.getTag() != &n.item)
        return false;
    XmlAttribute* classAttribute = element.findAttribute(n.className);
    className = nullptr;
    return classAttribute && classAttribute->value.getValue(className) && GlobalSettings::isItemClass(*className);
}

void skipSettingsItems(XmlElement& root) {
    if (root.isWithoutSettingsItems())
        return;
    const XmlNames& n = XmlNames::get();
    // Only elements with children can hold items: leaves, most of a
    // document, are not visited one by one. Each element's children are
    // looked at in one pass; only an element that holds a settings item
    // has its list rebuilt.
    std::vector<XmlElement*> pending{&root};
    while (!pending.empty()) {
        XmlElement& element = *pending.back();
        pending.pop_back();
        const std::size_t mark = pending.size();
        bool holdsSettings = false;
        const Name* className = nullptr;
        for (XmlElement* c = element.getFirstChild(); c && !holdsSettings; c = c->getNextSibling()) {
            holdsSettings = isSettingsItem(*c, n, className);
            if (!holdsSettings && c->hasChildren())
                pending.push_back(c);
        }
        if (!holdsSettings)
            continue;
        pending.resize(mark);
        element.removeChildrenIf([&](const XmlElement& child) {
            if (!isSettingsItem(child, n, className))
                return false;
            StandardOut::singleton()->print(
                MessageType::Warning, "The settings item \"%s\" was skipped: settings are not read from documents",
                className->c_str());
            return true;
        });
        for (XmlElement* c = element.getFirstChild(); c; c = c->getNextSibling())
            if (c->hasChildren())
                pending.push_back(c);
    }
}

// A root that instances are loaded from: "vantor" of a version above 3.
bool isReadableRoot(XmlElement& root) {
    const XmlNames& n = XmlNames::get();
    XmlAttribute* version = root.findAttribute(n.version);
    int value = 0;
    return &root.getTag() == &n.vantor && version && version->value.getValue(value) && value > 3;
}

void logOldVersion() {
    V3D::Log::common()->println("Version 1.0 - 3.0 model files not supported - all future version will be supported");
}

// Makes the instances of the root's items without parents and appends each
// to the list.
void loadItems(XmlElement& root, ArchiveBinder& binder, Instances& instances) {
    const XmlNames& n = XmlNames::get();
    for (XmlElement* item = root.findFirstChildByTag(n.item); item; item = root.nextSiblingWithSameTag(item)) {
        XmlAttribute* classAttribute = item->findAttribute(n.className);
        const Name* className = nullptr;
        if (!classAttribute || !classAttribute->value.getValue(className))
            continue;
        CallBudget::spend();
        if (std::shared_ptr<Instance> instance = Creatable<Instance>::create(className)) {
            instance->readXml(*item, binder);
            instances.push_back(instance);
        } else {
            StandardOut::singleton()->print(MessageType::Warning, "Unknown object class \"%s\" while reading XML",
                                            className->c_str());
        }
    }
}

// The items of a document as the parser reads them. A failure while
// reading stops the reading, but the parse goes on: a document that does
// not parse fails as such, as when the whole tree is parsed first.
struct ItemStream : TextXmlParser::ChildReader {
    ArchiveBinder binder;
    Instances made;
    std::exception_ptr failure;
    bool readable = false;

    void rootOpened(XmlElement& root) override { readable = isReadableRoot(root); }
    void childRead(XmlElement& root, XmlElement&, bool settingsItems) override {
        if (!readable || failure)
            return;
        try {
            if (settingsItems)
                skipSettingsItems(root);
            loadItems(root, binder, made);
        } catch (...) {
            failure = std::current_exception();
        }
    }
};

}  // namespace

std::unique_ptr<XmlElement> SerializerV2::newRootElement() {
    const XmlNames& n = XmlNames::get();
    auto root = std::make_unique<XmlElement>(n.vantor);
    root->addAttribute(n.xmlnsXmime, "http://www.w3.org/2005/05/xmlmime");
    root->addAttribute(n.xmlnsXsi, "http://www.w3.org/2001/XMLSchema-instance");
    root->addAttribute(n.schemaLocation, "http://www.vantor.com/vantor4.xsd");
    root->addAttribute(n.version, 4);
    root->addChild(n.external)->value.setValue(n.null);
    root->addChild(n.external)->value.setValue(n.nil);
    return root;
}

void SerializerV2::writeInstances(const Instances& instances, TextXmlWriter& writer) {
    TextXmlWriter::Output output(writer);
    // The root's start tag and its fixed children, from the tree that is
    // read and copied with them.
    std::unique_ptr<XmlElement> root = newRootElement();
    writer.writeValue(*root, 0);
    for (XmlElement* child = root->getFirstChild(); child; child = child->getNextSibling())
        writer.child(*child, 1);
    for (const std::shared_ptr<Instance>& instance : instances)
        instance->writeXml(writer, 1);
    writer.endElement(root->getTag(), 0);
}

void SerializerV2::writeChildren(const Instance& parent, TextXmlWriter& writer) {
    if (std::shared_ptr<const Instances> children = parent.getChildren())
        writeInstances(*children, writer);
    else
        writeInstances(Instances(), writer);
}

void SerializerV2::load(std::istream& stream, Instance* dataModel, IContentProvider& contentProvider) {
    char magic[4];
    if (!stream.read(magic, 4))
        fail("SerializerV2::load can't read header");
    if (std::memcmp(magic, "VNT_", 4) != 0) {
        stream.clear();
        stream.seekg(0);
        loadXML(stream, dataModel);
        return;
    }
    loadCompound(stream, dataModel, contentProvider);
}

void SerializerV2::loadCompound(std::istream& stream, Instance* dataModel, IContentProvider& contentProvider) {
    std::uint32_t formatVersion;
    if (!readUInt32(stream, formatVersion))
        fail("SerializerV2::load can't read old fileFormatVersion");
    if (formatVersion != 1)
        fail("SerializerV2::load canfileFormatVersion!=1");
    std::uint32_t contentPos;
    if (!readUInt32(stream, contentPos))
        fail("SerializerV2::load can't read contentPos");

    std::vector<std::pair<std::string, std::string>> contents;
    if (contentPos != 0) {
        // Every size read from the file is held against the file's length.
        stream.seekg(0, std::ios::end);
        const std::streamoff fileLength = stream.tellg();
        stream.clear();
        stream.seekg(contentPos);
        for (;;) {
            const int next = stream.peek();
            if (next == 0)
                break;
            char name[32];
            if (next == std::char_traits<char>::eof() || !stream.read(name, sizeof name))
                fail("SerializerV2::load error reading compound file (1)");
            std::uint32_t size;
            if (!readUInt32(stream, size))
                fail("SerializerV2::load error reading compound file (2)");
            char flag;
            if (!stream.get(flag))
                fail("SerializerV2::load error reading compound file (3)");
            if (flag != 0)
                fail("SerializerV2::load error reading compound file (4)");
            std::string contentId;
            if (!contentName(name, contentId))
                fail("SerializerV2::load bad content name in compound file");
            const std::streamoff position = stream.tellg();
            if (fileLength < 0 || position < 0 || static_cast<std::streamoff>(size) > fileLength - position)
                fail("SerializerV2::load content size beyond the end of the compound file");
            // Kept until the document has been read: a file that fails
            // leaves nothing with the content provider. The size is within
            // the file, so the file's length bounds what is held.
            std::string bytes(size, '\0');
            if (size != 0 && !stream.read(&bytes[0], size))
                fail("SerializerV2::load error reading compound file (1)");
            contents.emplace_back(std::move(contentId), std::move(bytes));
        }
        stream.clear();
        stream.seekg(12);
    }

    char reserved;
    if (!stream.get(reserved))
        fail("SerializerV2::load error reading compound file (5)");
    if (reserved != 0)
        fail("SerializerV2::load error reading compound file (6)");
    std::unique_ptr<XmlElement> root = readDocument(stream);
    for (const auto& [id, bytes] : contents) {
        std::istringstream content(bytes);
        contentProvider.storeEmbeddedContent(id, content, static_cast<std::uint32_t>(bytes.size()));
    }
    loadDocument(*root, dataModel);
}

void SerializerV2::loadXML(std::istream& stream, Instance* dataModel) {
    std::unique_ptr<XmlElement> root = readDocument(stream);
    loadDocument(*root, dataModel);
}

std::unique_ptr<XmlElement> SerializerV2::readDocument(std::istream& stream) {
    const XmlNames& n = XmlNames::get();
    TextXmlParser parser(stream.rdbuf());
    std::unique_ptr<XmlElement> root = parser.parse();
    if (&root->getTag() != &n.vantor) {
        schemaVersion = 1;
        fail("SerializerV2::loadXML ill-formed XML. No Vantor tag");
    }
    XmlAttribute* version = root->findAttribute(n.version);
    int value;
    if (!version || !version->value.getValue(value))
        fail("SerializerV2::loadXML no version number");
    schemaVersion = value;
    if (schemaVersion < 4)
        fail("SerializerV2::loadXML schemaVersionLoading<4");
    return root;
}

void SerializerV2::loadDocument(XmlElement& root, Instance* dataModel) {
    skipSettingsItems(root);
    // The document goes once it is read: its items may go as they are read.
    ArchiveBinder binder(root);
    dataModel->readChildren(root, binder);
    binder.resolveReferences();
    if (IDataState* state = dynamic_cast<IDataState*>(dataModel))
        state->setDirty(false);
}

void SerializerV2::loadInstances(XmlElement& root, Instances& instances) {
    if (!isReadableRoot(root)) {
        logOldVersion();
        return;
    }
    skipSettingsItems(root);
    ArchiveBinder binder;
    loadItems(root, binder, instances);
    binder.resolveReferences();
}

void SerializerV2::loadInstances(std::istream& stream, Instances& instances) {
    ItemStream items;
    TextXmlParser parser(stream.rdbuf());
    std::unique_ptr<XmlElement> root = parser.parse(items);
    if (!items.readable) {
        logOldVersion();
        return;
    }
    // The children from the first that embeds content on stayed in the
    // tree: they are read now that the content is stored.
    if (root->hasChildren() && !items.failure) {
        try {
            skipSettingsItems(*root);
            loadItems(*root, items.binder, items.made);
        } catch (...) {
            items.failure = std::current_exception();
        }
    }
    // Items read before a failure stay, as when reading a parsed tree. They
    // are moved, not copied: a copy would hold a second list and touch
    // every instance's count twice.
    if (instances.empty() && instances.capacity() < items.made.size())
        instances.swap(items.made);
    else
        instances.insert(instances.end(), std::make_move_iterator(items.made.begin()),
                         std::make_move_iterator(items.made.end()));
    if (items.failure)
        std::rethrow_exception(items.failure);
    items.binder.resolveReferences();
}

void SerializerV2::detachInternalReferences(XmlElement& root) {
    const Name& referent = XmlNames::get().referent;
    std::set<const Instance*> inside;
    forEachElement(root, [&](XmlElement& e) {
        if (XmlAttribute* a = e.findAttribute(referent))
            if (const std::shared_ptr<Instance>* reference = a->value.getReference())
                if (*reference)
                    inside.insert(reference->get());
    });
    auto detach = [&](XmlNameValuePair& value) {
        if (const std::shared_ptr<Instance>* reference = value.getReference())
            if (*reference && inside.count(reference->get()))
                value.setValue(std::shared_ptr<Instance>());
    };
    forEachElement(root, [&](XmlElement& e) {
        detach(e.value);
        for (XmlAttribute* a = e.getFirstAttribute(); a; a = a->getNext())
            detach(a->value);
    });
}

}  // namespace VNT
