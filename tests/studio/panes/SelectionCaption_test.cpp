// The caption above the Properties pane: its texts for the kinds of
// selection, one recomputation per burst of selection changes, and the
// selection's renames.
#include "PropGridFixture.h"

#include "studio/panes/SelectionCaption.h"

namespace VNT::propgridtest {
namespace {

// Checks the caption at two levels: captionFor as a plain function of a list of instances, and a
// live caption window bound to a document. The live one does not recompute while the selection
// changes but on the next pass of the message loop. So each step changes the model under the lock,
// releases it, runs the screen and then compares the text or updateCount().
TEST(SelectionCaption, TextsNameTheSelection) {
    struct Case {
        std::vector<std::pair<const char*, const char*>> instances;  // class, Name
        const char* text;
    };
    // Class and name appear when they are shared by all selected instances. Differing names leave
    // the class and the count, differing classes only the count. An empty name is left out, and
    // the count then appears even for one instance.
    const Case cases[] = {
        {{}, ""},
        {{{"Part", "Block"}}, "Part \"Block\""},
        {{{"Part", "Block"}, {"Part", "Block"}, {"Part", "Block"}}, "Part \"Block\" - 3 items"},
        {{{"Part", "A"}, {"Part", "B"}, {"Part", "C"}}, "Part - 3 items"},
        {{{"Part", "Same"}, {"Model", "Same"}}, "2 items"},
        {{{"Part", ""}}, "Part - 1 items"},
    };
    Game game;
    for (const Case& c : cases) {
        // Keeps the instances alive while selected refers to them by raw pointer.
        std::vector<std::shared_ptr<Instance>> kept;
        std::vector<Instance*> selected;
        for (const auto& [cls, name] : c.instances) {
            kept.push_back(game.add(cls, name));
            selected.push_back(kept.back().get());
        }
        EXPECT_EQ(CSelectionCaption::captionFor(selected), c.text);
    }
}

TEST(SelectionCaption, ABurstOfChangesUpdatesTheTextOnce) {
    uitest::Screen screen(win::SIZE{800, 600});
    win::CWnd owner;
    owner.CreateEx(0, win::AfxRegisterWndClass(0), "owner", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 300, 100, nullptr,
                   nullptr);
    {
        // The inner scope ends the caption before its owner window is destroyed.
        CSelectionCaption caption;
        ASSERT_TRUE(caption.Create(&owner, "", 0, win::WS_CHILD | win::WS_VISIBLE, win::RECT{0, 0, 300, 28}, 7));
        Game game;
        std::vector<std::shared_ptr<Instance>> bricks;
        for (int i = 0; i < 3; ++i)
            bricks.push_back(game.add("Part", "Brick"));
        caption.onActiveDocChanged(game.model, nullptr);
        screen.run();
        EXPECT_EQ(caption.text(), "");
        const int before = caption.updateCount();
        {
            DataModel::Lock lock(game.model);
            // Fifty rounds of two calls and the final one make 101 selection calls, which must
            // cost one update.
            for (int i = 0; i < 50; ++i) {
                game.selection->setSelection(bricks[i % 3].get());
                game.selection->addToSelection(bricks[(i + 1) % 3].get());
            }
            game.selection->setSelection(bricks);
        }
        EXPECT_EQ(caption.text(), "") << "the text changes on the next pass of the loop";
        screen.run();
        EXPECT_EQ(caption.updateCount(), before + 1);
        EXPECT_EQ(caption.text(), "Part \"Brick\" - 3 items");
        // A selected brick's rename shows on the next pass; a brick left
        // out of the selection changes nothing.
        {
            DataModel::Lock lock(game.model);
            bricks[0]->setName("Gate");
        }
        screen.run();
        EXPECT_EQ(caption.text(), "Part - 3 items");
        {
            DataModel::Lock lock(game.model);
            game.selection->setSelection(bricks[0].get());
        }
        screen.run();
        EXPECT_EQ(caption.text(), "Part \"Gate\"");
        const int shown = caption.updateCount();
        {
            DataModel::Lock lock(game.model);
            // This brick was selected earlier, so the unchanged count shows that the caption no
            // longer reacts to it.
            bricks[1]->setName("Other");
        }
        screen.run();
        EXPECT_EQ(caption.updateCount(), shown);
        // No document: no text.
        caption.onActiveDocChanged(nullptr, game.model);
        // Checked without running the loop: losing the document clears the text at once.
        EXPECT_EQ(caption.text(), "");
        caption.DestroyWindow();
    }
    owner.DestroyWindow();
}

}  // namespace
}  // namespace VNT::propgridtest
