/*
 * Checks the chat prompt window together with a game and the view that shows it. A slash key
 * handled by the game moves the focus into the prompt, typed characters follow as text, and Enter
 * or Escape gives the focus back to the view. Key presses are queued as a script that does nothing
 * until run is called, so values that last only a moment are copied into locals inside the script
 * and checked afterwards. Attaching a game puts a ChatEnter item under one of its GUI roots, and
 * detaching removes it.
 */
#include "gui/prompt/CChatPrompt.h"

#include "gui/GuiTestSupport.h"
#include "gui/HudGame.h"
#include "gui/chat/ChatEnter.h"
#include "gui/chat/ChatOutput.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Windows.h"

#include <gtest/gtest.h>

using namespace VNT;
using namespace VNT::test;

namespace {

std::string textOf(win::HWND hwnd) {
    char buffer[256] = {};
    // At most 255 characters fit beside the terminator, so longer text is cut off. A result of 0
    // or less yields an empty string.
    const int n = win::GetWindowText(hwnd, buffer, sizeof buffer);
    return std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
}

// A frame-like parent holding a stand-in for the game view and the prompt.
struct PromptWindows {
    PromptWindows() {
        parent.CreateEx(0, win::AfxRegisterWndClass(0), "frame", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 400, 300,
                        nullptr, nullptr);
        view.Create(win::AfxRegisterWndClass(0), "view", win::WS_CHILD | win::WS_VISIBLE, win::RECT{0, 0, 400, 200},
                    &parent, 1);
        prompt = new CChatPrompt;  // deletes itself with its window
        prompt->Create(nullptr, nullptr, win::WS_VISIBLE, win::RECT{0, 200, 400, 224}, &parent, 2);
    }
    // Destroying the parent window takes its child windows with it, and with them the prompt
    // object, so prompt must not be deleted here or used afterwards.
    ~PromptWindows() { parent.DestroyWindow(); }
    win::CWnd parent;
    win::CWnd view;
    CChatPrompt* prompt = nullptr;
};

}  // namespace

TEST(CChatPrompt, TheSlashKeyEnterAndEscape) {
    uitest::Screen scr;
    HudGame game;
    auto output = make<ChatOutput>();
    output->setParent(game.game->getGuiRoot());
    PromptWindows w;
    const win::HWND prompt = w.prompt->m_hWnd;
    const win::HWND view = w.view.m_hWnd;
    EXPECT_TRUE(w.prompt->GetStyle() & win::WS_DISABLED) << "disabled until a game is attached";
    EXPECT_FALSE(w.prompt->GetStyle() & (win::WS_HSCROLL | win::WS_VSCROLL | win::ES_AUTOHSCROLL));
    EXPECT_EQ(ChatSession::hint, textOf(prompt));
    w.prompt->setDataModel(game.game, view);
    EXPECT_FALSE(w.prompt->GetStyle() & win::WS_DISABLED);

    // Goes in through the game's own input, as a key pressed in the view would, and not through
    // the prompt window.
    auto slash = [&game] { game.game->processUserInput(key(UserInputEvent::KEY_DOWN, '/')); };
    std::string afterSlash;
    std::string typed;
    bool focusedAfterSlash = false;
    bool viewAfterEnter = false;
    // The view needs the focus first, so that the later checks can tell a real move to the prompt
    // from a focus that was there all along. The slash sent to the game only opens the prompt,
    // while the one in "/hi" is typed there and has to stay in the message.
    scr.script()
        .call([view] { win::SetFocus(view); })
        .call(slash)
        .advance(10)
        .call([&] {
            focusedAfterSlash = win::GetFocus() == prompt;
            afterSlash = textOf(prompt);
        })
        .chars("/hi")
        .call([&] { typed = textOf(prompt); })
        .chars("\r")
        .call([&] { viewAfterEnter = win::GetFocus() == view; });
    scr.run();
    EXPECT_TRUE(focusedAfterSlash);
    EXPECT_EQ("", afterSlash) << "the hint clears with the focus";
    EXPECT_EQ("/hi", typed) << "a slash in the prompt is text";
    EXPECT_TRUE(viewAfterEnter);
    EXPECT_EQ(ChatSession::hint, textOf(prompt));
    ASSERT_EQ(1u, output->getLines().size());
    EXPECT_EQ("/hi", output->getLines()[0].message);

    bool viewAfterEscape = false;
    // Escape drops the typed text: the hint returns and the output still has just the one line
    // from before.
    scr.script().call(slash).advance(10).chars("never sent").chars("\x1b").call([&] {
        viewAfterEscape = win::GetFocus() == view;
    });
    scr.run();
    EXPECT_TRUE(viewAfterEscape);
    EXPECT_EQ(ChatSession::hint, textOf(prompt));
    EXPECT_EQ(1u, output->getLines().size());
    // Detaching disables the prompt again, and it happens while both the game and the windows
    // still exist.
    w.prompt->setDataModel(nullptr, nullptr);
    EXPECT_TRUE(w.prompt->GetStyle() & win::WS_DISABLED);
}

TEST(CChatPrompt, ALineThatCannotGoStaysForAnotherTry) {
    uitest::Screen scr;
    HudGame game(false);
    PromptWindows w;
    // This game cannot deliver a line. Enter still hands the focus back to the view, but the text
    // stays in place of the hint and nothing enters the chat history.
    w.prompt->setDataModel(game.game, w.view.m_hWnd);
    bool viewAfterEnter = false;
    scr.script().call([&] { win::SetFocus(w.prompt->m_hWnd); }).chars("hello").chars("\r").call([&] {
        viewAfterEnter = win::GetFocus() == w.view.m_hWnd;
    });
    scr.run();
    EXPECT_TRUE(viewAfterEnter);
    EXPECT_EQ("hello", textOf(w.prompt->m_hWnd));
    EXPECT_TRUE(game.players->getChatHistory().empty());
    w.prompt->setDataModel(nullptr, nullptr);
}

namespace {

int chatEntersIn(const DataModel& game) {
    int n = 0;
    // Looks at the direct children of both roots only. A root may be missing, and the child list
    // may be null, so both are tested before the loop.
    for (Instance* root : {game.getGuiRootOverlay(), game.getGuiRoot()})
        if (root && root->getChildren())
            for (const auto& child : *root->getChildren())
                n += dynamic_cast<const ChatEnter*>(child.get()) ? 1 : 0;
    return n;
}

}  // namespace

TEST(CChatPrompt, ASecondGameViewTakesTheSlashKeyFromTheFirst) {
    uitest::Screen scr;
    HudGame first;
    HudGame second;
    auto firstOutput = make<ChatOutput>();
    firstOutput->setParent(first.game->getGuiRoot());
    auto secondOutput = make<ChatOutput>();
    secondOutput->setParent(second.game->getGuiRoot());
    PromptWindows w;
    win::CWnd secondView;
    secondView.Create(win::AfxRegisterWndClass(0), "second view", win::WS_CHILD | win::WS_VISIBLE,
                      win::RECT{0, 100, 400, 200}, &w.parent, 3);
    const win::HWND prompt = w.prompt->m_hWnd;
    w.prompt->setDataModel(first.game, w.view.m_hWnd);
    EXPECT_EQ(1, chatEntersIn(*first.game));
    // Attaching another game without detaching first must take the item out of the old one;
    // otherwise a slash in either game would pull the focus into the prompt.
    w.prompt->setDataModel(second.game, secondView.m_hWnd);
    EXPECT_EQ(0, chatEntersIn(*first.game)) << "the first game's item is gone";
    EXPECT_EQ(1, chatEntersIn(*second.game));

    // The returned function holds a reference to the game and runs later, inside scr.run, so the
    // game has to live until then.
    auto slashIn = [](HudGame& game) {
        return [&game] { game.game->processUserInput(key(UserInputEvent::KEY_DOWN, '/')); };
    };
    bool firstKeptFocus = false;
    std::string afterFirst;
    bool promptAfterSecond = false;
    bool secondViewAfterEnter = false;
    scr.script()
        .call([&] { win::SetFocus(w.view.m_hWnd); })
        .call(slashIn(first))
        .advance(10)
        .call([&] {
            // The slash in the first game must change nothing: its view keeps the focus and the
            // prompt still shows the hint.
            firstKeptFocus = win::GetFocus() == w.view.m_hWnd;
            afterFirst = textOf(prompt);
        })
        .call(slashIn(second))
        .advance(10)
        .call([&] { promptAfterSecond = win::GetFocus() == prompt; })
        .chars("yo\r")
        .call([&] { secondViewAfterEnter = win::GetFocus() == secondView.m_hWnd; });
    scr.run();
    EXPECT_TRUE(firstKeptFocus) << "the first view no longer reacts to the slash key";
    EXPECT_EQ(ChatSession::hint, afterFirst);
    EXPECT_TRUE(promptAfterSecond);
    EXPECT_TRUE(secondViewAfterEnter) << "the focus goes back to the second view";
    ASSERT_EQ(1u, secondOutput->getLines().size());
    EXPECT_EQ("yo", secondOutput->getLines()[0].message);
    EXPECT_TRUE(firstOutput->getLines().empty());
    w.prompt->setDataModel(nullptr, nullptr);
    EXPECT_EQ(0, chatEntersIn(*second.game));
}
