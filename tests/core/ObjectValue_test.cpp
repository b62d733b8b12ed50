#include "core/ObjectValue.h"

#include "core/ServiceProvider.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace VNT;

namespace {

std::shared_ptr<ObjectValue> newValue(const char* name) {
    auto value = Creatable<Instance>::createInstance<ObjectValue>();
    value->setName(name);
    return value;
}

std::shared_ptr<Instance> newInstance(const char* name) {
    auto instance = Creatable<Instance>::createInstance<Instance>();
    instance->setName(name);
    return instance;
}

// A data model stand-in: a provider holding one folder that holds values.
struct World {
    std::shared_ptr<ServiceProvider> provider = Creatable<Instance>::createInstance<ServiceProvider>();
    std::shared_ptr<Instance> folder = newInstance("Folder");
    World() { folder->setParent(provider.get()); }
};

}  // namespace

// Cycles through values (one pointing at itself, two at each other, one at
// the model that holds it) no longer keep anything alive once they leave
// the tree; the way out does not matter.
TEST(ObjectValue, CyclesAreReleasedWhenTheValuesLeaveTheTree) {
    enum Shape { Self, Pair, Holder };
    enum Exit { Detach, RemoveAncestor, ProviderGoes };
    const struct {
        const char* what;
        Shape shape;
        Exit exit;
    } cases[] = {
        {"pointing at itself, detached", Self, Detach},
        {"pointing at each other, detached", Pair, Detach},
        {"pointing at its model, model removed", Holder, RemoveAncestor},
        {"pointing at each other, model removed", Pair, RemoveAncestor},
        {"pointing at itself, data model released", Self, ProviderGoes},
        {"pointing at each other, data model released", Pair, ProviderGoes},
    };
    for (const auto& c : cases) {
        auto world = std::make_unique<World>();
        std::weak_ptr<Instance> a, b;
        {
            auto model = newInstance("Model");
            auto first = newValue("A"), second = newValue("B");
            first->setParent(model.get());
            second->setParent(model.get());
            model->setParent(world->folder.get());
            switch (c.shape) {
            case Self:
                first->setValue(first.get());
                second->setValue(second.get());
                break;
            case Pair:
                first->setValue(second.get());
                second->setValue(first.get());
                break;
            case Holder:
                first->setValue(model.get());
                second->setValue(model.get());
                break;
            }
            a = first;
            b = second;
            switch (c.exit) {
            case Detach:
                first->setParent(nullptr);
                second->setParent(nullptr);
                model->setParent(nullptr);
                break;
            case RemoveAncestor: model->setParent(nullptr); break;
            case ProviderGoes: break;
            }
        }
        if (c.exit == ProviderGoes)
            world.reset();
        EXPECT_TRUE(a.expired()) << c.what;
        EXPECT_TRUE(b.expired()) << c.what;
    }
}

// In the tree, a value keeps its target alive even after the target was
// removed; it goes when the value itself leaves.
TEST(ObjectValue, InTheTreeTheTargetIsKeptAlive) {
    World world;
    auto value = newValue("Pointer");
    value->setParent(world.folder.get());
    std::weak_ptr<Instance> watch;
    {
        auto part = newInstance("Part");
        part->setParent(world.folder.get());
        value->setValue(part.get());
        watch = part;
        part->setParent(nullptr);
    }
    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(watch.lock().get(), value->getValue());

    value->setParent(nullptr);
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(nullptr, value->getValue());
}

// Out of the tree, the value still names a target that others keep alive,
// and holds it strongly again when it returns to the tree.
TEST(ObjectValue, ReturningToTheTreeHoldsTheTargetAgain) {
    World world;
    auto value = newValue("Pointer");
    value->setParent(world.folder.get());
    auto part = newInstance("Part");
    value->setValue(part.get());
    value->setParent(nullptr);
    EXPECT_EQ(part.get(), value->getValue());

    value->setParent(world.folder.get());
    std::weak_ptr<Instance> watch = part;
    part.reset();
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ(watch.lock().get(), value->getValue());
}

// Like the other value objects, an ObjectValue may be placed under any
// instance, including one that welcomes no other children.
TEST(ObjectValue, AnyParentAcceptsIt) {
    auto value = newValue("Pointer");
    auto plain = newInstance("Plain");
    auto other = newInstance("Other");
    EXPECT_TRUE(plain->canAddChild(value.get()));
    EXPECT_TRUE(value->canSetParent(plain.get()));
    EXPECT_FALSE(plain->canAddChild(other.get()));
}

// A value made outside any data model (a loaded copy or clipboard payload
// that is then dropped) and pointing at itself goes with its tree.
TEST(ObjectValue, PointingAtItselfOutsideATreeKeepsNothingAlive) {
    std::weak_ptr<Instance> watch;
    {
        auto model = newInstance("Model");
        auto value = newValue("A");
        value->setParent(model.get());
        value->setValue(value.get());
        EXPECT_EQ(value->getValue(), value.get());
        watch = value;
    }
    EXPECT_TRUE(watch.expired());
}

// A tree made outside any data model (a loaded model, a clipboard payload)
// whose values name instances of that same tree goes when it is dropped,
// whether the value was named before or after it joined the tree (a loader
// reads an item's references before it places the item).
TEST(ObjectValue, CyclesInsideATreeNotYetPlacedKeepNothingAlive) {
    enum Shape { NamesItsModel, NamesTheRoot, Siblings };
    const struct {
        const char* what;
        Shape shape;
        bool namedBeforeJoining;
    } cases[] = {
        {"naming its model, named first", NamesItsModel, true},
        {"naming its model, named in the tree", NamesItsModel, false},
        {"naming the root two levels up, named first", NamesTheRoot, true},
        {"naming each other, named first", Siblings, true},
        {"naming each other, named in the tree", Siblings, false},
    };
    for (const auto& c : cases) {
        std::weak_ptr<Instance> watchRoot, watchA, watchB;
        {
            auto root = newInstance("Root");
            auto model = newInstance("Model");
            model->setParent(root.get());
            auto first = newValue("A"), second = newValue("B");
            auto name = [&] {
                switch (c.shape) {
                case NamesItsModel:
                    first->setValue(model.get());
                    second->setValue(model.get());
                    break;
                case NamesTheRoot:
                    first->setValue(root.get());
                    second->setValue(root.get());
                    break;
                case Siblings:
                    first->setValue(second.get());
                    second->setValue(first.get());
                    break;
                }
            };
            if (c.namedBeforeJoining)
                name();
            first->setParent(model.get());
            second->setParent(model.get());
            if (!c.namedBeforeJoining)
                name();
            EXPECT_NE(nullptr, first->getValue()) << c.what;
            watchRoot = root;
            watchA = first;
            watchB = second;
        }
        EXPECT_TRUE(watchRoot.expired()) << c.what;
        EXPECT_TRUE(watchA.expired()) << c.what;
        EXPECT_TRUE(watchB.expired()) << c.what;
    }
}

// Before it is placed, a value keeps alive a target outside its own tree,
// also after it has passed through the target's tree.
TEST(ObjectValue, NotYetPlacedItKeepsATargetOutsideItsTree) {
    auto value = newValue("Pointer");
    std::weak_ptr<Instance> watch;
    {
        auto model = newInstance("Model");
        value->setValue(model.get());
        value->setParent(model.get());
        value->setParent(nullptr);
        watch = model;
    }
    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(watch.lock().get(), value->getValue());

    // Placed, then taken out: from then on it names the target weakly.
    World world;
    value->setParent(world.folder.get());
    value->setParent(nullptr);
    EXPECT_TRUE(watch.expired());
}
