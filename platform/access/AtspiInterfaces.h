// The interfaces the bridge answers on the accessibility bus, for the
// nodes of platform/access/AccessibleNode.h: the description of each, which
// ones a node offers, and the calls and properties (answered on the UI
// thread, where the bus's callbacks run).
#pragma once

#include "platform/access/AccessibleNode.h"

#include <gio/gio.h>

#include <string>

namespace a11y {

// Where the nodes live on the bus, and the path of a node.
constexpr const char* kAccessiblePrefix = "/org/a11y/atspi/accessible";
std::string busPathOf(const std::string& nodePath);
// The node a bus path names (Kind::None for anything else).
AccessibleNode nodeOfBusPath(const char* busPath);

// What the calls need to know of the connection: its unique name (the first
// half of every reference) and the registry's root, the application's
// parent.
struct BusIdentity {
    std::string uniqueName;
    std::string desktopName;
    std::string desktopPath;
};
BusIdentity& busIdentity();

// A reference to a node: (bus name, path).
GVariant* referenceTo(const AccessibleNode& node);

// The descriptions of the interfaces a node offers, for introspection: a
// null-terminated array the caller frees (each entry counted once).
GDBusInterfaceInfo** interfacesOf(const AccessibleNode& node);
// The interfaces' names as GetInterfaces answers them.
GVariant* interfaceNamesOf(const AccessibleNode& node);

// The handlers of every call and property on every interface.
extern const GDBusInterfaceVTable kNodeVTable;

}  // namespace a11y
