/*
 * Checks the 2D drawing of messages and of hints, which derive from them. The drawing tests set a
 * text, call render2d on a fresh RecordingAdorn and compare the recorded rectangle, text, position
 * and colours with values for a view of 800 by 600. A message's rectangle depends on its parent,
 * while the hint is tried without one. Property writes go through reflection where announcements
 * are counted.
 */
#include "world/effects/Message.h"

#include "core/reflection/PropertyDescriptor.h"
#include "world/effects/Hint.h"
#include "world/RecordingAdorn.h"
#include "world/TestServices.h"
#include "world/WorldTestSupport.h"

#include <gtest/gtest.h>

using namespace VNT;
using namespace VNT::test;

namespace {

// Dereferences the search result at once, so it relies on Message having a "Text" property.
const Reflection::PropertyDescriptor* textProperty() {
    return *Message::classDescriptor().properties.findDescriptor("Text");
}

TEST(Message, EmptyTextDrawsNothingAndAnEqualTextAnnouncesNothing) {
    auto message = make<Message>();
    RecordingAdorn adorn;
    EXPECT_TRUE(message->shouldRender2d());
    EXPECT_FALSE(message->shouldRender3dAdorn());
    message->render2d(&adorn);
    EXPECT_TRUE(adorn.rects.empty());
    EXPECT_TRUE(adorn.texts.empty());
    // Counts the change of any property, so an extra announcement under another name would show up
    // as well.
    struct Counter : Listener<Instance, PropertyChanged> {
        int n = 0;
        void onEvent(Instance*, const PropertyChanged&) override { ++n; }
    } counter;
    message->Notifier<Instance, PropertyChanged>::addListener(&counter);
    textProperty()->setValue(message.get(), Reflection::Value(std::string("Hello")));
    textProperty()->setValue(message.get(), Reflection::Value(std::string("Hello")));
    EXPECT_EQ(1, counter.n);
    // The counter is destroyed before the message, which would otherwise keep a pointer to a dead
    // listener.
    message->Notifier<Instance, PropertyChanged>::removeListener(&counter);
    EXPECT_TRUE(message->askSetParent(make<PartInstance>().get()));
}

TEST(Message, FullScreenBackdropOrASmallBoxUnderAPlayer) {
    struct Row {
        const char* what;
        std::shared_ptr<Instance> parent;
        V3D::Rect2D rect;
    } rows[] = {
        {"no parent", nullptr, V3D::Rect2D(0, 0, 800, 600)},
        {"under a model", make<ModelInstance>(), V3D::Rect2D(0, 0, 800, 600)},
        {"under a player", make<TestPlayer>(), V3D::Rect2D(30, 30, 0.25f * 800 + 30, 0.25f * 600 + 30)},
    };
    // For the player row the box runs from (30, 30) to (0.25 * 800 + 30, 0.25 * 600 + 30) = (230,
    // 180), so it measures 200 by 150.
    for (const Row& row : rows) {
        auto message = make<Message>();
        message->setText("Game over");
        if (row.parent)
            message->setParent(row.parent.get());
        RecordingAdorn adorn;
        message->render2d(&adorn);
        ASSERT_EQ(1u, adorn.rects.size()) << row.what;
        EXPECT_EQ(row.rect, adorn.rects[0]) << row.what;
        EXPECT_EQ(V3D::Color4(0.5f, 0.5f, 0.5f, 0.5f), adorn.rectColors[0]) << row.what;
        ASSERT_EQ(1u, adorn.texts.size()) << row.what;
        EXPECT_EQ("Game over", adorn.texts[0]) << row.what;
        EXPECT_EQ(14.0f, adorn.textSize) << row.what;
        // The text sits at the centre of the rectangle: (400, 300) for the full screen, (130, 105)
        // for the box under a player.
        EXPECT_EQ(V3D::Vector2((row.rect.x0 + row.rect.x1) / 2, (row.rect.y0 + row.rect.y1) / 2),
                  adorn.textPositions[0])
            << row.what;
        EXPECT_EQ(V3D::Color4(1, 1, 1, 1), adorn.textColors[0]) << row.what;
        EXPECT_EQ(V3D::Color4(0, 0, 0, 1), adorn.textOutlines[0]) << row.what;
        EXPECT_EQ(22, adorn.textAligns[0]) << row.what;
    }
}

TEST(Hint, ABlackBarAlongTheBottomEvenWithoutText) {
    auto hint = make<Hint>();
    // A hint keeps the instance name of its base class; only the class name tells the two apart.
    EXPECT_EQ("Message", hint->getName());
    EXPECT_EQ("Hint", hint->getClassName().toString());
    EXPECT_EQ("Message", hint->getDescriptor().getBase()->getName().toString());
    // The empty string is tried on purpose: a message draws nothing for it, but a hint still
    // records its bar and one empty text.
    for (const char* text : {"", "Press E"}) {
        hint->setText(text);
        RecordingAdorn adorn;
        hint->render2d(&adorn);
        ASSERT_EQ(1u, adorn.rects.size()) << text;
        // The bar is 20 high and ends at the bottom edge, 600 - 20 = 580, which puts the text's
        // centre at y = 590.
        EXPECT_EQ(V3D::Rect2D(0, 580, 800, 600), adorn.rects[0]) << text;
        EXPECT_EQ(V3D::Color4(0, 0, 0, 1), adorn.rectColors[0]) << text;
        ASSERT_EQ(1u, adorn.texts.size()) << text;
        EXPECT_EQ(text, adorn.texts[0]) << text;
        EXPECT_EQ(V3D::Vector2(400, 590), adorn.textPositions[0]) << text;
        EXPECT_EQ(V3D::Color4(1, 1, 1, 1), adorn.textColors[0]) << text;
        // The outline has alpha 0, unlike the opaque black one of a message.
        EXPECT_EQ(V3D::Color4(0, 0, 0, 0), adorn.textOutlines[0]) << text;
    }
}

}  // namespace
