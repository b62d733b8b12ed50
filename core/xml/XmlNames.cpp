/*
 * Declares the instance format's Names on the first call to get() and hands out that one table
 * from then on.
 */
#include "core/xml/XmlNames.h"

#include "core/Name.h"

namespace VNT {

const XmlNames& XmlNames::get() {
    // The references bind by position, so this list must keep the order of the struct's members.
    static const XmlNames names{
        Name::declare("null", 1),      Name::declare("nil", 2),
        Name::declare("xsi:nil", 3),   Name::declare("xmlns:xsi", 5),
        Name::declare("referent", 7),  Name::declare("vantor", 9),
        Name::declare("version", 10),  Name::declare("External", 11),
        Name::declare("name", 14),     Name::declare("class", 38),
        Name::declare("Item", 39),     Name::declare("Properties", 40),
        Name::declare("mimeType", 48), Name::declare("xsi:noNamespaceSchemaLocation", 49),
        Name::declare("xmlns:xmime"),
    };
    return names;
}

}  // namespace VNT
