/*
 * Turns instance ids into bits and back for one connection, and applies the references that arrive
 * as ids. Outgoing ids pass through serializeId or serializeIdIfCached; incoming ones come from
 * deserializeId, are looked up by findInstance, and end in setReference or in the waiting map
 * until resolvePendingReferences is called for that id. The scope texts share one cache, so ids
 * have to be read in the order in which they were written.
 */
#include "network/replication/IdSerializer.h"

#include "network/replication/IdScopes.h"
#include "network/replication/WireFormat.h"
#include "transport/BitStream.h"

#include "core/reflection/PropertyDescriptor.h"
#include "core/StandardOut.h"

#include <stdexcept>

namespace VNT {
namespace Network {

// A parent that would nest the tree deeper than it may go is refused and
// logged; the instance stays where it was and the rest of the peer's data is
// read on.
void IdSerializer::setReference(const Reflection::RefPropertyDescriptor& property, Instance* owner, Instance* target) {
    // The acceptance hook is asked for the parent property alone; other references go straight to
    // the setter.
    if (&property == Instance::parentDescriptor && !acceptsRemoteParent(owner, target))
        return;
    try {
        property.setRefValue(owner, target);
    } catch (const TreeDepthError& e) {
        StandardOut::singleton()->print(MessageType::Error, "Replication: refused %s of %s: %s",
                                        property.getName().c_str(), owner->getClassName().c_str(), e.what());
    }
}

void IdSerializer::serializeId(BitStream& stream, Instance* instance) {
    if (!instance) {
        scopeCache.write(stream, std::string());
        return;
    }
    instance->registerGuid();
    const Guid& id = instance->getGuid();
    scopeCache.write(stream, id.getScope() ? id.getScope()->toString() : std::string());
    // Bits above the low 24 are dropped: serial 0x01000005 travels as 5.
    WireFormat::writeBits(stream, std::uint32_t(id.getSerial()) & serialMask, 24);
}

bool IdSerializer::serializeIdIfCached(BitStream& stream, Instance* instance) {
    if (!instance) {
        stream.Write(std::uint8_t(0));
        return true;
    }
    instance->registerGuid();
    const Guid& id = instance->getGuid();
    // Slot 0 stands for "not cached" and for an id without a scope; the caller then gets false
    // with the stream untouched.
    const int slot = id.getScope() ? scopeCache.slotOf(id.getScope()->toString()) : 0;
    if (!slot)
        return false;
    stream.Write(std::uint8_t(slot));
    WireFormat::writeBits(stream, std::uint32_t(id.getSerial()) & serialMask, 24);
    return true;
}

Guid IdSerializer::deserializeId(BitStream& stream) {
    const std::string scope = scopeCache.read(stream);
    // No serial follows the empty scope, so reading 24 bits here would eat into the next field.
    if (scope.empty())
        return nullId();
    std::uint32_t serial = 0;
    if (!WireFormat::readBits(stream, serial, 24))
        throw std::runtime_error("BitStream >> VNT::Guid::Data failed");
    const Name* name = &Name::lookup(scope);
    if (name->isNull()) {
        auto held = heldScopes.find(scope);
        if (held != heldScopes.end()) {
            name = held->second;
        } else {
            // Checked before the scope is acquired, so a throw leaves nothing to release. With
            // 1024 scopes held the next new one throws, while one already held is reused and
            // counted once.
            if (heldScopes.size() >= maxNewScopes || heldScopeBytes + scope.size() > maxNewScopeBytes)
                throw std::runtime_error("Replication: too many id scopes");
            name = IdScopes::acquire(scope);
            heldScopes.emplace(scope, name);
            heldScopeBytes += scope.size();
        }
    }
    return Guid(name, std::int32_t(serial));
}

// Gives back each scope that deserializeId acquired, one release for one map entry.
IdSerializer::~IdSerializer() {
    // References still waiting name scopes of this connection.
    waiting.clear();
    for (const auto& held : heldScopes)
        IdScopes::release(held.second);
}

std::shared_ptr<Instance> IdSerializer::findInstance(const Guid& id, bool& found) {
    if (isNull(id)) {
        found = true;
        return nullptr;
    }
    std::shared_ptr<Instance> instance = GuidItem<Instance>::lookup(id);
    found = instance != nullptr;
    return instance;
}

void IdSerializer::deserializeReference(BitStream& stream, const Reflection::RefPropertyDescriptor& property,
                                        Instance* owner) {
    // Read before the owner is looked at: a null owner drops the reference but the stream stays in
    // step.
    const Guid id = deserializeId(stream);
    bool found = false;
    std::shared_ptr<Instance> target = findInstance(id, found);
    if (!owner)
        return;
    if (found)
        setReference(property, owner, target.get());
    else
        waiting[id].emplace_back(&property, shared_from(owner));
}

void IdSerializer::resolvePendingReferences(const Guid& id, Instance* instance) {
    auto it = waiting.find(id);
    if (it == waiting.end())
        return;
    // Taken out first: a setter may read further references.
    std::vector<WaitingReference> references;
    references.swap(it->second);
    waiting.erase(it);
    for (const WaitingReference& reference : references)
        if (reference.second)
            setReference(*reference.first, reference.second.get(), instance);
}

}  // namespace Network
}  // namespace VNT
