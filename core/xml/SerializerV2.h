// The loader of instance documents: places, models, the clipboard, the
// settings file and in-memory copies. A document is a root "vantor" (version
// 4) holding one "Item" per top-level instance; instances are made through
// the class factory, each property descriptor reads its own element, and
// references between items are resolved once the whole document is read.
// The older compound file that begins "VNT_" is read too, never written.
#pragma once

#include "core/Instance.h"

#include <cstdint>
#include <istream>
#include <memory>

namespace VNT {

class IContentProvider;
class TextXmlWriter;
class XmlElement;

class SerializerV2 {
public:
    // A new root: "vantor" with its namespace attributes, the schema
    // location and version 4, and the two "External" children "null" and
    // "nil". Owned by the caller.
    static std::unique_ptr<XmlElement> newRootElement();

    // Writes a whole document of the instances straight to the writer,
    // without building it: the bytes are those of serializing the tree of
    // newRootElement with each instance's element (writeXml) appended.
    static void writeInstances(const Instances& instances, TextXmlWriter& writer);
    // The same for the children of parent, as a place is written from its
    // data model.
    static void writeChildren(const Instance& parent, TextXmlWriter& writer);

    // Reads a place or model file into the data model: a compound file when
    // the stream begins "VNT_", whose content goes to the content provider
    // once its document has been read (a file that fails leaves none there),
    // otherwise XML. Throws std::runtime_error; instances already made and
    // parented stay.
    void load(std::istream& stream, Instance* dataModel, IContentProvider& contentProvider);
    // Reads an XML document into the data model: its items fill the data
    // model's existing services or become new children; afterwards the data
    // model is no longer dirty. Items of settings classes (anywhere in the
    // document) are skipped with a warning: settings belong to the process.
    void loadXML(std::istream& stream, Instance* dataModel);

    // Makes the instances of the root's items without parents, appends each
    // to the list and resolves references among them. A root that is not
    // "vantor" of a version above 3 yields nothing but a line in the
    // library log; a class that no creator answers is a warning, and items
    // of settings classes are skipped with a warning.
    static void loadInstances(XmlElement& root, Instances& instances);
    // The same for a document parsed from the stream, each item read as
    // soon as its text has been parsed, without holding the whole document:
    // the same instances, warnings and failures (a document that does not
    // parse yields nothing and throws std::runtime_error).
    static void loadInstances(std::istream& stream, Instances& instances);
    // Prepares an in-memory tree for copying: references to instances that
    // the tree itself contains (as referents of its items) become empty,
    // references to anything outside stay.
    static void detachInternalReferences(XmlElement& root);

    // The version of the last document read.
    std::int32_t getSchemaVersion() const { return schemaVersion; }

private:
    void loadCompound(std::istream& stream, Instance* dataModel, IContentProvider& contentProvider);
    // Parses a document and checks its root and version.
    std::unique_ptr<XmlElement> readDocument(std::istream& stream);
    void loadDocument(XmlElement& root, Instance* dataModel);

    std::int32_t schemaVersion = 0;
};

}  // namespace VNT
