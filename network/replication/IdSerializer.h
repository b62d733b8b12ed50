// The instance-id half of a connection: the text cache of id scopes in each
// direction, the writers and readers of instance ids, and the references
// that name an instance which has not arrived yet. An id is its scope
// through the cache, then the low 24 bits of its serial; the null id (no
// instance) is the empty scope alone.
#pragma once

#include "core/Guid.h"
#include "core/Instance.h"
#include "network/replication/SharedStringDictionary.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace VNT {

class BitStream;

namespace Reflection {
class RefPropertyDescriptor;
}

namespace Network {

class IdSerializer : public Instance {
public:
    // A reference property of an instance, waiting for the instance of an id.
    typedef std::pair<const Reflection::RefPropertyDescriptor*, std::shared_ptr<Instance>> WaitingReference;

    static Guid nullId() { return Guid(&Name::getNullName(), 0); }
    static bool isNull(const Guid& id) { return !id.getScope() || id.getScope()->toString().empty(); }

    // Registers the instance's id (once) and writes it; null writes the
    // empty scope.
    void serializeId(BitStream& stream, Instance* instance);
    // The same only when the scope is already cached (the slot byte and the
    // serial); false, writing nothing, otherwise. Null always succeeds.
    bool serializeIdIfCached(BitStream& stream, Instance* instance);
    // Throws "BitStream >> VNT::Guid::Data failed" when the serial is
    // missing, or a cache reader's error. A scope the process does not know
    // is held by this connection (IdScopes) until it closes; one connection
    // may hold at most maxNewScopes such scopes and maxNewScopeBytes of
    // their text: one more throws "Replication: too many id scopes".
    Guid deserializeId(BitStream& stream);
    static constexpr std::size_t maxNewScopes = 1024;
    static constexpr std::size_t maxNewScopeBytes = 4u << 20;
    // An id travels with the low 24 bits of its serial.
    static constexpr std::uint32_t serialMask = 0xFFFFFF;

    // The instance registered under an id; found is false for an id that no
    // instance carries (the null id is found, with no instance).
    static std::shared_ptr<Instance> findInstance(const Guid& id, bool& found);

    // Reads an id and, when there is an owner, sets the reference to its
    // instance, or to nothing for the null id, or leaves it waiting.
    void deserializeReference(BitStream& stream, const Reflection::RefPropertyDescriptor& property, Instance* owner);
    // Sets every reference waiting for the id to the instance (or null) and
    // forgets the id.
    void resolvePendingReferences(const Guid& id, Instance* instance);
    // The ids with waiting references ("Waiting Refs").
    std::size_t waitingReferenceCount() const { return waiting.size(); }

protected:
    IdSerializer() = default;
    ~IdSerializer() override;

    // Whether the remote process may put the instance under the parent (null:
    // remove it): asked before a received parent is set, at once or when the
    // parent's id arrives. A refused parent leaves the instance where it is.
    virtual bool acceptsRemoteParent(Instance* instance, Instance* parent) { return true; }

    SharedStringDictionary scopeCache;

private:
    // Sets a reference the peer sent, unless it is a refused parent or would
    // nest the tree deeper than it may go.
    void setReference(const Reflection::RefPropertyDescriptor& property, Instance* owner, Instance* target);

    std::map<Guid, std::vector<WaitingReference>> waiting;
    // The scopes this connection holds, by text, and the bytes of their texts.
    std::map<std::string, const Name*> heldScopes;
    std::size_t heldScopeBytes = 0;
};

}  // namespace Network
}  // namespace VNT
