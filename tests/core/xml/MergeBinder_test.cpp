/*
 * Checks how the two binders settle reference properties read from XML. A test puts a value into
 * an XmlNameValuePair, announces it to a MergeBinder or an ArchiveBinder with its owner and
 * setter, and then calls resolveReferences, where the postponed assignments happen. MergeBinder
 * deals with null, nil and in-memory references and declines other texts; ArchiveBinder also
 * matches referent texts with announced instances. The tests' own shared pointers keep the
 * instances alive, so they must last until the resolve unless a test drops one on purpose.
 */
#include "core/Name.h"
#include "core/ObjectValue.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/xml/ArchiveBinder.h"
#include "core/xml/MergeBinder.h"
#include "core/xml/XmlNameValuePair.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace VNT;

namespace {

std::shared_ptr<ObjectValue> makeValue() { return Creatable<Instance>::createInstance<ObjectValue>(); }

// The property's setter in the form the binders take. The cast is to a reference, so a Value
// property that is no IIDREF throws std::bad_cast instead of giving null.
const IIDREF& valueSetter() {
    const auto& properties = ObjectValue::classDescriptor().properties;
    return dynamic_cast<const IIDREF&>(**properties.findDescriptor("Value"));
}

const Name& tag() { return Name::declare("Ref"); }

enum class Form { Text, NameForm, Reference, EmptyReference };

struct Case {
    const char* label;
    Form form;
    const char* text;
};

void setForm(XmlNameValuePair& pair, const Case& c, const std::shared_ptr<Instance>& target) {
    switch (c.form) {
    case Form::Text: pair.setValue(c.text); break;
    case Form::NameForm: pair.setValue(Name::declare(c.text)); break;
    case Form::Reference: pair.setValue(target); break;
    // A typed empty pointer keeps the pair holding a reference, which is a different case from the
    // text or the Name null.
    case Form::EmptyReference: pair.setValue(std::shared_ptr<Instance>()); break;
    }
}

TEST(MergeBinder, ReferenceValues) {
    const struct {
        Case value;
        // Whether announceReference reports the value as dealt with. A declined value, such as
        // VNT3, must change nothing now or at the resolve.
        bool taken;
        // What the property holds after reading and after resolving:
        // 'k' kept (the earlier value), 't' the target, 'n' nothing.
        char afterRead;
        char afterResolve;
    } rows[] = {
        {{"text null", Form::Text, "null"}, true, 'k', 'n'},
        {{"empty text", Form::Text, ""}, true, 'k', 'n'},
        {{"Name null", Form::NameForm, "null"}, true, 'k', 'n'},
        {{"empty reference", Form::EmptyReference, ""}, true, 'k', 'n'},
        {{"in-memory reference", Form::Reference, ""}, true, 't', 't'},
        {{"text nil", Form::Text, "nil"}, true, 'k', 'k'},
        {{"Name nil", Form::NameForm, "nil"}, true, 'k', 'k'},
        {{"referent text", Form::Text, "VNT3"}, false, 'k', 'k'},
        {{"other Name", Form::NameForm, "Workspace"}, false, 'k', 'k'},
    };
    for (const auto& row : rows) {
        auto owner = makeValue();
        auto earlier = makeValue();
        auto target = makeValue();
        // The owner starts with a value of its own, so a property left alone can be told from one
        // set to nothing.
        owner->setValue(earlier.get());
        XmlNameValuePair pair(tag());
        setForm(pair, row.value, target);
        auto holds = [&](char expected) {
            Instance* v = owner->getValue();
            return expected == 'k' ? v == earlier.get() : expected == 't' ? v == target.get() : v == nullptr;
        };
        MergeBinder binder;
        EXPECT_EQ(row.taken, binder.announceReference(pair, owner.get(), valueSetter())) << row.value.label;
        EXPECT_TRUE(holds(row.afterRead)) << row.value.label;
        EXPECT_TRUE(binder.resolveReferences()) << row.value.label;
        EXPECT_TRUE(holds(row.afterResolve)) << row.value.label;
        // Resolving twice assigns nothing the second time.
        owner->setValue(earlier.get());
        // The earlier value was put back just above; an assignment still queued, such as the one
        // for null, would clear it again.
        EXPECT_TRUE(binder.resolveReferences());
        EXPECT_EQ(earlier.get(), owner->getValue()) << row.value.label;
    }
}

TEST(MergeBinder, ReferentValues) {
    const struct {
        Case value;
        bool taken;
    } rows[] = {
        {{"text null", Form::Text, "null"}, true},      {{"empty text", Form::Text, ""}, true},
        {{"Name null", Form::NameForm, "null"}, true},  {{"in-memory", Form::Reference, ""}, true},
        {{"text nil", Form::Text, "nil"}, true},        {{"Name nil", Form::NameForm, "nil"}, true},
        {{"referent text", Form::Text, "VNT0"}, false},
    };
    auto instance = makeValue();
    for (const auto& row : rows) {
        XmlNameValuePair pair(tag());
        setForm(pair, row.value, instance);
        MergeBinder binder;
        EXPECT_EQ(row.taken, binder.announceReferent(pair, instance.get())) << row.value.label;
    }
}

// Counts its calls and then refuses, so a test sees both whether the resolve reached an assignment
// and what a failure does to the rest.
class ThrowingSetter : public IIDREF {
public:
    mutable int calls = 0;
    void assignReference(Instance*, const std::shared_ptr<Instance>&) const override {
        ++calls;
        throw std::runtime_error("refused");
    }
};

TEST(MergeBinder, AThrowingSetterEndsTheResolve) {
    ThrowingSetter setter;
    auto a = makeValue();
    auto b = makeValue();
    MergeBinder binder;
    XmlNameValuePair pa(tag()), pb(tag());
    pa.setValue("null");
    pb.setValue("null");
    // Both nulls are only queued here; the setter first runs in the resolve.
    binder.announceReference(pa, a.get(), setter);
    binder.announceReference(pb, b.get(), setter);
    EXPECT_THROW(binder.resolveReferences(), std::runtime_error);
    EXPECT_EQ(1, setter.calls);
    // The rest were dropped.
    EXPECT_TRUE(binder.resolveReferences());
    // Still one call: the assignment for b went with the failed resolve and is not kept for a
    // retry.
    EXPECT_EQ(1, setter.calls);
}

TEST(MergeBinder, AnOwnerGoneBeforeTheResolveIsSkipped) {
    ThrowingSetter setter;
    MergeBinder binder;
    XmlNameValuePair pair(tag());
    pair.setValue("null");
    {
        auto owner = makeValue();
        // The owner's last shared pointer goes at the end of this block. Were the setter still
        // called for it, its exception would fail the test.
        binder.announceReference(pair, owner.get(), setter);
    }
    EXPECT_TRUE(binder.resolveReferences());
    EXPECT_EQ(0, setter.calls);
}

TEST(ArchiveBinder, TextualReferents) {
    auto first = makeValue();
    auto second = makeValue();
    auto owner = makeValue();
    auto dangling = makeValue();
    auto other = makeValue();
    // Gives dangling a value beforehand, so that the null assigned for the unknown VNT9 shows.
    dangling->setValue(other.get());

    ArchiveBinder binder;
    XmlNameValuePair ref1(tag()), ref2(tag()), ref3(tag());
    // References before the referents they name.
    ref1.setValue("VNT1");
    EXPECT_TRUE(binder.announceReference(ref1, owner.get(), valueSetter()));
    ref2.setValue("VNT9");
    EXPECT_TRUE(binder.announceReference(ref2, dangling.get(), valueSetter()));
    EXPECT_EQ(other.get(), dangling->getValue()) << "nothing is assigned before the resolve";

    XmlNameValuePair referent1(tag()), referent2(tag()), referent3(tag());
    referent1.setValue("VNT1");
    EXPECT_TRUE(binder.announceReferent(referent1, first.get()));
    // The same text announced again: the later instance wins.
    referent2.setValue("VNT1");
    EXPECT_TRUE(binder.announceReferent(referent2, second.get()));
    // An item that made no instance.
    referent3.setValue("VNT2");
    // A null instance is accepted as well; the reference to VNT2 below then ends up empty.
    EXPECT_TRUE(binder.announceReferent(referent3, nullptr));
    ref3.setValue("VNT2");
    auto toMissing = makeValue();
    toMissing->setValue(other.get());
    binder.announceReference(ref3, toMissing.get(), valueSetter());

    // One unknown referent makes the result false, yet the other references are still assigned.
    EXPECT_FALSE(binder.resolveReferences()) << "VNT9 was never announced";
    EXPECT_EQ(second.get(), owner->getValue());
    EXPECT_EQ(nullptr, dangling->getValue());
    EXPECT_EQ(nullptr, toMissing->getValue());
}

TEST(ArchiveBinder, AllFoundResolvesTrue) {
    auto target = makeValue();
    auto owner = makeValue();
    ArchiveBinder binder;
    XmlNameValuePair referent(tag()), ref(tag()), none(tag());
    referent.setValue("VNT0");
    binder.announceReferent(referent, target.get());
    ref.setValue("VNT0");
    binder.announceReference(ref, owner.get(), valueSetter());
    none.setValue("null");
    // Here target is both a referent and the owner of a null reference. A null is a deliberate
    // empty value and does not make the resolve fail.
    binder.announceReference(none, target.get(), valueSetter());
    EXPECT_TRUE(binder.resolveReferences());
    EXPECT_EQ(target.get(), owner->getValue());
    EXPECT_EQ(nullptr, target->getValue());
}

}  // namespace
