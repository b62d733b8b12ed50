// The Names of the instance document format, declared once with their
// dictionary indices (which the replication protocol also uses) and
// compared by identity.
#pragma once

namespace VNT {

class Name;

struct XmlNames {
    const Name& null;
    const Name& nil;
    const Name& xsiNil;
    const Name& xmlnsXsi;
    const Name& referent;
    const Name& vantor;
    const Name& version;
    const Name& external;
    const Name& name;
    const Name& className;  // "class"
    const Name& item;
    const Name& properties;
    const Name& mimeType;
    const Name& schemaLocation;  // "xsi:noNamespaceSchemaLocation"
    const Name& xmlnsXmime;

    static const XmlNames& get();
};

}  // namespace VNT
