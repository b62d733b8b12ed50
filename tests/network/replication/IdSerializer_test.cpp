/*
 * Exercises how instance ids travel over a bit stream and turn back into instances. A writing
 * serializer and a reading one act as the two ends; scopes already announced are sent in short
 * form, so a reader must see the ids in the order its writer produced them. References whose id is
 * not yet known wait in the reader until resolvePendingReferences supplies an instance or null.
 * The later tests bound the new scopes one reader accepts and follow the process-wide count of
 * them as readers close.
 */
#include "network/replication/IdSerializer.h"

#include "core/ObjectValue.h"
#include "core/reflection/PropertyDescriptor.h"
#include "network/replication/IdScopes.h"
#include "network/replication/SharedStringDictionary.h"
#include "network/replication/WireFormat.h"
#include "transport/BitStream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using VNT::BitStream;
using VNT::Guid;
using VNT::Instance;
using VNT::ObjectValue;
using VNT::Network::IdSerializer;

namespace {

struct Serializer : IdSerializer {};

std::shared_ptr<Serializer> makeSerializer() { return VNT::Creatable<Instance>::createInstance<Serializer>(); }

// The cast to a reference throws std::bad_cast if Value is not a reference property, instead of
// handing back a null.
const VNT::Reflection::RefPropertyDescriptor& valueProperty() {
    const auto& properties = ObjectValue::classDescriptor().properties;
    return dynamic_cast<const VNT::Reflection::RefPropertyDescriptor&>(**properties.findDescriptor("Value"));
}

// Only std::runtime_error is turned into text; another exception leaves the helper and fails the
// test. "no error" marks a call that returned normally.
std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no error";
}

}  // namespace

TEST(IdSerializer, IdsRoundTripAndACachedScopeCosts32Bits) {
    auto writer = makeSerializer();
    auto reader = makeSerializer();
    auto a = Instance::createInstance<Instance>();
    auto b = Instance::createInstance<Instance>();
    BitStream s;
    writer->serializeId(s, a.get());
    // The first id also announces its scope, so its size is left unchecked and only serves as the
    // mark the next sizes are measured from.
    const int first = s.GetWriteOffset();
    writer->serializeId(s, b.get());
    // 8 bits for the scope already announced and 24 for the serial. The null id below adds 8 bits
    // and no serial, 32 + 8 = 40.
    EXPECT_EQ(s.GetWriteOffset() - first, 32);
    writer->serializeId(s, nullptr);
    EXPECT_EQ(s.GetWriteOffset() - first, 40);

    EXPECT_TRUE(a->isGuidRegistered());
    const Guid ida = reader->deserializeId(s);
    const Guid idb = reader->deserializeId(s);
    EXPECT_TRUE(IdSerializer::isNull(reader->deserializeId(s)));
    EXPECT_EQ(ida, a->getGuid());
    // Only the low 24 bits of a serial are sent, so the local one is masked before comparing.
    EXPECT_EQ(idb.getSerial(), b->getGuid().getSerial() & 0xFFFFFF);
    bool found = false;
    EXPECT_EQ(IdSerializer::findInstance(ida, found).get(), a.get());
    EXPECT_TRUE(found);
    // Null yields no instance while found stays true, so a null pointer alone does not mean that
    // the id is unknown.
    EXPECT_EQ(IdSerializer::findInstance(IdSerializer::nullId(), found), nullptr);
    EXPECT_TRUE(found);
}

TEST(IdSerializer, IfCachedWritesOnlyKnownScopes) {
    auto writer = makeSerializer();
    auto a = Instance::createInstance<Instance>();
    BitStream s;
    EXPECT_TRUE(writer->serializeIdIfCached(s, nullptr));
    EXPECT_EQ(s.GetWriteOffset(), 8);
    // A refusal writes no bits: the offset stays at the 8 of the null id, and the same stream can
    // still take the full form.
    EXPECT_FALSE(writer->serializeIdIfCached(s, a.get()));
    EXPECT_EQ(s.GetWriteOffset(), 8);
    writer->serializeId(s, a.get());
    const int before = s.GetWriteOffset();
    EXPECT_TRUE(writer->serializeIdIfCached(s, a.get()));
    EXPECT_EQ(s.GetWriteOffset() - before, 32);
}

TEST(IdSerializer, MissingSerialIsAnError) {
    auto writer = makeSerializer();
    auto reader = makeSerializer();
    auto a = Instance::createInstance<Instance>();
    BitStream full;
    writer->serializeId(full, a.get());
    BitStream cut;
    // Dropping one bit leaves the scope whole and the serial at 23 of its 24 bits, so the failure
    // comes from the serial.
    cut.WriteFrom(full, full.GetWriteOffset() - 1);
    EXPECT_EQ(errorOf([&] { reader->deserializeId(cut); }), "BitStream >> VNT::Guid::Data failed");
}

TEST(IdSerializer, WaitingReferencesAreResolvedOrNulled) {
    auto writer = makeSerializer();
    auto reader = makeSerializer();
    auto later = Instance::createInstance<Instance>();
    BitStream s;
    writer->serializeId(s, later.get());
    writer->serializeId(s, later.get());
    writer->serializeId(s, nullptr);
    // Both ends share one process, so the id is kept for later and then unregistered to look
    // unknown to the reader.
    const Guid id = later->getGuid();
    later->unregisterGuid();  // not known here yet

    auto holder = Instance::createInstance<ObjectValue>();
    auto other = Instance::createInstance<ObjectValue>();
    reader->deserializeReference(s, valueProperty(), holder.get());
    reader->deserializeReference(s, valueProperty(), other.get());
    // Two properties wait, but on one id, so the count is of ids and not of references.
    EXPECT_EQ(reader->waitingReferenceCount(), 1u);
    EXPECT_EQ(holder->getValue(), nullptr);

    // The instance is handed over directly and need not be registered; one call sets both holders
    // and ends the wait.
    reader->resolvePendingReferences(id, later.get());
    EXPECT_EQ(holder->getValue(), later.get());
    EXPECT_EQ(other->getValue(), later.get());
    EXPECT_EQ(reader->waitingReferenceCount(), 0u);

    // A null reference sets nothing at once.
    reader->deserializeReference(s, valueProperty(), holder.get());
    EXPECT_EQ(holder->getValue(), nullptr);
}

TEST(IdSerializer, DeletedIdNullsItsWaitingReferences) {
    auto writer = makeSerializer();
    auto reader = makeSerializer();
    auto gone = Instance::createInstance<Instance>();
    auto target = Instance::createInstance<Instance>();
    auto holder = Instance::createInstance<ObjectValue>();
    holder->setValue(target.get());
    BitStream s;
    writer->serializeId(s, gone.get());
    const Guid id = gone->getGuid();
    gone->unregisterGuid();
    reader->deserializeReference(s, valueProperty(), holder.get());
    // While the id is unresolved the holder keeps its earlier value; the null resolution is what
    // clears it.
    EXPECT_EQ(holder->getValue(), target.get());
    reader->resolvePendingReferences(id, nullptr);
    EXPECT_EQ(holder->getValue(), nullptr);
    EXPECT_EQ(reader->waitingReferenceCount(), 0u);
}

TEST(IdSerializer, AConnectionBringsABoundedNumberOfNewScopes) {
    auto reader = makeSerializer();
    VNT::Network::SharedStringDictionary cache;
    // Reads an id of the scope, announced through the writer's cache.
    auto read = [&](IdSerializer& serializer, VNT::Network::SharedStringDictionary& writer, const std::string& scope) {
        BitStream s;
        writer.write(s, scope);
        VNT::Network::WireFormat::writeBits(s, 1, 24);
        return serializer.deserializeId(s);
    };
    for (std::size_t i = 0; i < IdSerializer::maxNewScopes; ++i) {
        ASSERT_EQ(read(*reader, cache, "BoundedScopes" + std::to_string(i)).getScope()->toString(),
                  "BoundedScopes" + std::to_string(i));
    }
    EXPECT_EQ(errorOf([&] { read(*reader, cache, "BoundedScopesOneTooMany"); }), "Replication: too many id scopes");
    EXPECT_TRUE(VNT::Name::lookup("BoundedScopesOneTooMany").isNull());
    // Scopes the process knows cost nothing: a known one and one brought
    // before still read.
    EXPECT_EQ(read(*reader, cache, Guid::processScope().toString()).getScope(), &Guid::processScope());
    EXPECT_EQ(read(*reader, cache, "BoundedScopes7").getScope()->toString(), "BoundedScopes7");
    // Another connection has its own allowance.
    auto other = makeSerializer();
    // A fresh reader has seen no announcements, so it needs a writer cache that has made none
    // either; the text refused above is then accepted.
    VNT::Network::SharedStringDictionary otherCache;
    EXPECT_EQ(read(*other, otherCache, "BoundedScopesOneTooMany").getScope()->toString(), "BoundedScopesOneTooMany");
}

namespace {

// Reads an id of the scope, announced through the writer's cache.
Guid readScope(IdSerializer& serializer, VNT::Network::SharedStringDictionary& writer, const std::string& scope,
               std::uint32_t serial = 1) {
    BitStream s;
    writer.write(s, scope);
    VNT::Network::WireFormat::writeBits(s, serial, 24);
    return serializer.deserializeId(s);
}

}  // namespace

// The scopes a connection brings are its own: shared with other connections
// that read the same text, never entered in the name dictionary, and freed
// when the last connection holding them closes, unless an instance still
// carries an identity of the scope; then they go with that instance.
TEST(IdSerializer, AConnectionsScopesAreFreedWhenItCloses) {
    // The count spans the process and may include scopes from elsewhere, so the checks below
    // compare with this start value.
    const std::size_t before = VNT::Network::IdScopes::count();
    auto first = makeSerializer();
    auto second = makeSerializer();
    VNT::Network::SharedStringDictionary cacheOne, cacheTwo;
    const Guid a = readScope(*first, cacheOne, "FreedScopeShared", 3);
    const Guid b = readScope(*second, cacheTwo, "FreedScopeShared", 4);
    readScope(*first, cacheOne, "FreedScopeOwn");
    EXPECT_EQ(a.getScope(), b.getScope());
    EXPECT_TRUE(VNT::Name::lookup("FreedScopeShared").isNull());
    EXPECT_EQ(VNT::Network::IdScopes::count(), before + 2);

    auto carrier = Instance::createInstance<Instance>();
    carrier->assignGuid(b);
    first.reset();
    EXPECT_EQ(VNT::Network::IdScopes::count(), before + 1) << "the other connection still holds the shared scope";
    second.reset();
    EXPECT_EQ(VNT::Network::IdScopes::count(), before + 1) << "an instance still carries it";
    bool found = false;
    EXPECT_EQ(IdSerializer::findInstance(b, found), carrier);
    EXPECT_EQ(carrier->getGuid().getScope()->toString(), "FreedScopeShared");
    // The last holder goes. The values a and b still exist while the count drops, so a Guid does
    // not keep its scope alive, and their getScope must not be used past this point.
    carrier.reset();
    EXPECT_EQ(VNT::Network::IdScopes::count(), before);
}

// The text of a connection's new scopes is bounded in bytes as well as in
// number: a few long scopes are refused before they cost much.
TEST(IdSerializer, AConnectionsScopeTextIsBounded) {
    auto reader = makeSerializer();
    VNT::Network::SharedStringDictionary cache;
    const std::size_t length = 50000;
    std::size_t accepted = 0;
    std::string error;
    for (std::size_t i = 0; i < IdSerializer::maxNewScopes && error.empty(); ++i) {
        std::string scope(length, 'L');
        // The pass number overwrites the first characters, giving distinct texts of equal length,
        // such as 12LLL and so on.
        scope.replace(0, std::to_string(i).size(), std::to_string(i));
        error = errorOf([&] { readScope(*reader, cache, scope); });
        if (error == "no error")
            error.clear(), ++accepted;
    }
    EXPECT_EQ(error, "Replication: too many id scopes");
    // Whole-number division, because a scope that would pass the byte limit is refused outright.
    // With a limit of 120000, for instance, two texts of 50000 would fit and the third would fail.
    EXPECT_EQ(accepted, IdSerializer::maxNewScopeBytes / length);
}
