/*
 * Runs the copy, cut and paste commands on a document holding one part, and judges them by the
 * parts in the world, the selection and the clipboard. A typical test selects, sends a command,
 * pastes and counts by name, while update() shows whether a command is offered at that moment. The
 * DataModel lock is taken in short scopes for direct reads and edits, and no test holds it while a
 * command runs. The clipboard outlives a single command, so tests that depend on its content fill
 * it first.
 */
#include "studio/frame/ClipboardVerbs.h"

#include "StudioDocFixture.h"

#include "core/ServiceProvider.h"
#include "platform/win/GlobalMemory.h"
#include "platform/window/Clipboard.h"

#include <cstring>
#include <future>
#include <string>
#include <thread>

namespace VNT {
namespace {

constexpr unsigned kCopy = 57634, kCut = 57635, kPaste = 57637, kPasteInto = 33015;

// Puts raw bytes on the clipboard under a format.
void putOnClipboard(unsigned format, const std::string& bytes) {
    // A failed ASSERT leaves only this helper, not the calling test, which then goes on with
    // whatever the clipboard held before.
    ASSERT_TRUE(win::OpenClipboard(nullptr));
    // Drops every format left by an earlier test, so the block set below is all that a paste can
    // find.
    win::EmptyClipboard();
    // One byte more than the text, for the terminator that c_str() supplies and memcpy copies
    // along.
    win::HANDLE block = win::GlobalAlloc(win::GMEM_MOVEABLE, bytes.size() + 1);
    ASSERT_NE(block, nullptr);
    std::memcpy(win::GlobalLock(block), bytes.c_str(), bytes.size() + 1);
    win::GlobalUnlock(block);
    // From here the clipboard owns the block, which is why it is not freed in this function.
    win::SetClipboardData(format, block);
    win::CloseClipboard();
}

void select(CVantorDoc& doc, const Instances& items) {
    DataModel::Lock lock(doc.GetDataModel());
    selectionOf(doc)->setSelection(items);
}

// A pasted part keeps the name of its source, so for "Brick" 2 means a copy was added, 1 that
// nothing changed and 0 that it was cut.
std::size_t worldCount(CVantorDoc& doc, const char* name) {
    DataModel::Lock lock(doc.GetDataModel());
    return countNamed(*doc.GetDataModel()->getWorkspace(), name);
}

class ClipboardVerbsTest : public StudioDocTest {
protected:
    void SetUp() override {
        doc = makeDocument("Place1");
        ASSERT_TRUE(doc);
        DataModel::Lock lock(doc->GetDataModel());
        brick = addPart(*doc, "Brick");
    }
    // GoogleTest calls this even when SetUp stopped at its ASSERT, so the document may be null.
    void TearDown() override {
        if (doc)
            doc->DeleteContents();
    }
    std::unique_ptr<CVantorDoc> doc;
    std::shared_ptr<Instance> brick;
};

TEST_F(ClipboardVerbsTest, CopyThenPasteMakesAndSelectsASecondSet) {
    EXPECT_EQ(update(*doc, kCopy).enabled, 0);
    select(*doc, {brick});
    EXPECT_EQ(update(*doc, kCopy).enabled, 1);
    command(*doc, kCopy);
    EXPECT_TRUE(win::IsClipboardFormatAvailable(ClipboardFormat::id()));
    EXPECT_EQ(update(*doc, kPaste).enabled, 1);
    // Clears the mark that adding the part may have left, so a dirty document below can only come
    // from the paste.
    doc->GetDataModel()->setDirty(false);
    command(*doc, kPaste);
    EXPECT_EQ(worldCount(*doc, "Brick"), 2u);
    EXPECT_TRUE(doc->GetDataModel()->isDirty());
    DataModel::Lock lock(doc->GetDataModel());
    const auto selected = selectionOf(*doc)->getItems();
    ASSERT_EQ(selected->size(), 1u);
    // The name is the same but the instance is not: the selection has moved from the original to
    // its copy.
    EXPECT_NE(selected->front(), brick);
    EXPECT_EQ(selected->front()->getName(), "Brick");
}

TEST_F(ClipboardVerbsTest, PasteWorksInAnotherDocument) {
    select(*doc, {brick});
    command(*doc, kCopy);
    auto other = makeDocument("Place2");
    ASSERT_TRUE(other);
    command(*other, kPaste);
    EXPECT_EQ(worldCount(*other, "Brick"), 1u);
    // TearDown empties only the fixture's own document, so this one is emptied here.
    other->DeleteContents();
}

TEST_F(ClipboardVerbsTest, PasteIntoGoesUnderTheOneSelectedModel) {
    select(*doc, {brick});
    command(*doc, kCopy);
    std::shared_ptr<Instance> model, second;
    {
        DataModel::Lock lock(doc->GetDataModel());
        model = Creatable<Instance>::create(&Name::lookup("Model"));
        model->setParent(doc->GetDataModel()->getWorkspace());
        second = addPart(*doc, "Second");
    }
    select(*doc, {model, second});
    // Two selected items leave no single target. The same model selected alone enables the
    // command.
    EXPECT_EQ(update(*doc, kPasteInto).enabled, 0);
    select(*doc, {model});
    EXPECT_EQ(update(*doc, kPasteInto).enabled, 1);
    command(*doc, kPasteInto);
    DataModel::Lock lock(doc->GetDataModel());
    EXPECT_EQ(countNamed(*model, "Brick"), 1u);
}

TEST_F(ClipboardVerbsTest, PlainTextDisablesBothPastes) {
    putOnClipboard(1, "just text");
    select(*doc, {brick});
    EXPECT_EQ(update(*doc, kPaste).enabled, 0);
    EXPECT_EQ(update(*doc, kPasteInto).enabled, 0);
}

TEST_F(ClipboardVerbsTest, MalformedOrOversizedPayloadsChangeNothing) {
    // Well-formed, so only its size can have it refused: the blanks alone reach the limit and the
    // tags take it over.
    const std::string huge =
        "<vantor version=\"4\">" + std::string(ClipboardFormat::kLargestPayload, ' ') + "</vantor>";
    const std::string payloads[] = {
        "<vantor version=\"4\"><Item class=\"Part\"><Properties><bool",
        "not xml at all",
        huge,
    };
    std::size_t before;
    {
        DataModel::Lock lock(doc->GetDataModel());
        before = doc->GetDataModel()->getWorkspace()->getChildren()->size();
    }
    for (const std::string& payload : payloads) {
        // Cut to 40 characters, as the oversized payload would otherwise flood the failure
        // message.
        SCOPED_TRACE(payload.substr(0, 40));
        putOnClipboard(ClipboardFormat::id(), payload);
        // Emptied for each payload, so that a size of 1 means one message for this payload and not
        // a sum.
        app.prompts.clear();
        command(*doc, kPaste);
        EXPECT_EQ(app.prompts.size(), 1u);
        EXPECT_EQ(worldCount(*doc, "Brick"), 1u);
        DataModel::Lock lock(doc->GetDataModel());
        EXPECT_EQ(doc->GetDataModel()->getWorkspace()->getChildren()->size(), before);
    }
    // The clipboard was closed on every path.
    EXPECT_EQ(win::GetOpenClipboardWindow(), nullptr);
    EXPECT_TRUE(win::OpenClipboard(nullptr));
    win::CloseClipboard();
}

TEST_F(ClipboardVerbsTest, CutMovesTheSelectionToTheClipboard) {
    select(*doc, {brick});
    command(*doc, kCut);
    EXPECT_EQ(worldCount(*doc, "Brick"), 0u);
    command(*doc, kPaste);
    EXPECT_EQ(worldCount(*doc, "Brick"), 1u);
}

TEST_F(ClipboardVerbsTest, CutKeepsTheSelectionWhenTheClipboardIsBusy) {
    select(*doc, {brick});
    // Two promises fix the order: the cut starts only when the other thread has opened the
    // clipboard, and that thread closes it only after the cut has returned.
    std::promise<void> opened, release;
    std::thread holder([&] {
        win::OpenClipboard(nullptr);
        opened.set_value();
        release.get_future().wait();
        win::CloseClipboard();
    });
    opened.get_future().wait();
    command(*doc, kCut);
    // Must come before join(), since the thread waits for it and the join would never end.
    release.set_value();
    holder.join();
    // A cut that cannot store the selection must not delete it, or the part would be lost.
    EXPECT_EQ(worldCount(*doc, "Brick"), 1u);
}

TEST_F(ClipboardVerbsTest, ANetworkClientNeverPastes) {
    select(*doc, {brick});
    command(*doc, kCopy);
    {
        DataModel::Lock lock(doc->GetDataModel());
        // Done after the copy, so the clipboard holds a valid payload and only the client service
        // can stop the paste.
        ASSERT_NE(ServiceProvider::findOrCreateService(doc->GetDataModel().get(), Name::declare("NetworkClient")),
                  nullptr);
    }
    command(*doc, kPaste);
    EXPECT_EQ(worldCount(*doc, "Brick"), 1u);
}

}  // namespace
}  // namespace VNT
