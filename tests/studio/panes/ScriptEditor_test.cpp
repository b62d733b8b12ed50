// The script editor on the headless screen: editors opened through the
// studio's hook in an MDI frame, bound to scripts of a live data model.
#include "studio/panes/ScriptEditor.h"

#include "studio/frame/DocumentRunControl.h"

#include "core/Creatable.h"
#include "core/reflection/PropertyDescriptor.h"
#include "platform/comctl/button/ButtonMessages.h"
#include "platform/comctl/dialog/Dialogs.h"
#include "platform/editor/CodeEditWindow.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/printing/Printing.h"
#include "platform/mfc/base/CCmdUI.h"
#include "platform/mfc/printing/CPreviewView.h"
#include "platform/mfc/printing/CPrintInfo.h"
#include "platform/mfc/window/AfxMessages.h"
#include "platform/mfc/window/CMDIFrameWnd.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/PixelBuffer.h"
#include "platform/window/Windows.h"
#include "resources/studio_resources.h"
#include "script/Script.h"
#include "studio/panes/SearchState.h"
#include "studio/panes/StudioHooks.h"
#include "support/PdfTools.h"
#include "support/TempFolder.h"
#include "world/model/DataModel.h"
#include "world/model/RunService.h"
#include "world/model/Workspace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace VNT {
namespace {

// Drives script editors the way a user would: text is typed as character messages, focus is moved
// away, menu commands go through OnCmdMsg, and the result is read back from the edit control or
// the script. The fixture builds a frame, a data model and one script, hello. Editor and script do
// not update each other at once, so a test changes one side, pumps the screen and only then looks
// at the other. Model access goes under DataModel::Lock, which is released before pumping. What
// the script holds and what the editor shows are checked separately.
class EditorApp : public win::CWinApp {
public:
    // The instance handle comes from registering the studio's resources, and this runs while the
    // fixture is constructed, before SetUp creates the first window.
    EditorApp() : CWinApp("Vantor") { m_hInstance = registerStudioResources(); }
    // Answers OK at once, so a message box raised through the application cannot hold up a test
    // waiting for a click.
    int DoMessageBox(const char*, win::UINT, win::UINT) override { return win::IDOK; }
};

// Stands in for a menu item and records what the update handler did to it. A field still at -1
// means the handler never made that call, which a plain 0 could not tell from "disabled" or
// "unchecked".
struct ItemState : win::CCmdUI {
    int enabled = -1;
    int checked = -1;
    void Enable(win::BOOL on) override { enabled = on ? 1 : 0; }
    void SetCheck(int check) override { checked = check; }
};

// Counts the script's "Source" changes.
struct SourceChanges : Listener<Instance, PropertyChanged> {
    int count = 0;
    void onEvent(Instance*, const PropertyChanged& e) override {
        // Adds the comparison as 0 or 1. A change without a descriptor adds 0, and so do renames
        // and parent changes, so tests can compare the count with the number of commits.
        count += e.descriptor && e.descriptor->getName().toString() == "Source";
    }
};

class ScriptEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The frame must exist and be the application's main window before a test opens an editor,
        // since the editors live in it.
        frame->Create(nullptr, "Studio", win::WS_POPUP | win::WS_VISIBLE, win::RECT{0, 0, 800, 600});
        frameWnd = frame->m_hWnd;
        app.m_pMainWnd = frame;
        game = DataModel::create(false);
        DataModel::Lock lock(game);
        hello = Creatable<Instance>::createInstance<Script>();
        hello->setName("Hello");
        hello->setSource("print(\"hi\")");
        hello->setParent(game->getWorkspace());
        // Added last, so the setSource above is not counted and each test starts from 0.
        hello->Notifier<Instance, PropertyChanged>::addListener(&changes);
    }
    void TearDown() override {
        {
            // The listener is a member of the fixture and is destroyed before hello, so it has to
            // leave the script here. The inner scope gives the lock back before windows are closed
            // and messages pumped.
            DataModel::Lock lock(game);
            hello->Notifier<Instance, PropertyChanged>::removeListener(&changes);
        }
        app.CloseAllDocuments(win::TRUE);
        uitest::Screen::pump();
        // Asks about the stored handle and not the frame object: an MFC frame deletes itself with
        // its window, so the pointer may already dangle here.
        if (win::IsWindow(frameWnd))
            frame->DestroyWindow();
        // Comes after the windows are gone, so editors are torn down while their model still
        // exists.
        DataModel::close(game, true);
    }

    // Pumps after opening, so messages posted during creation are handled before the test looks at
    // the editor. The result may be null, which callers assert on.
    CScriptEditor* open(const std::shared_ptr<Script>& script) {
        CScriptEditor* editor = openScriptEditorWindow(script);
        uitest::Screen::pump();
        return editor;
    }
    static std::string caption(CScriptEditor* editor) {
        // A title longer than 63 characters would be cut; the tests use short script names.
        char text[64] = {};
        win::GetWindowText(editor->GetParentFrame()->m_hWnd, text, sizeof text);
        return text;
    }
    // Asks the editor for the state of one command, as a menu does before it is shown. The item
    // travels as the extra argument, and the handler answers by calling its Enable and SetCheck.
    static ItemState update(CScriptEditor* editor, unsigned id) {
        ItemState state;
        state.m_nID = id;
        editor->OnCmdMsg(id, win::CN_UPDATE_COMMAND_UI, &state, nullptr);
        return state;
    }
    // Sends the command straight to the editor, with no menu involved; the handler has run when
    // this returns.
    static void command(CScriptEditor* editor, unsigned id) { editor->OnCmdMsg(id, win::CN_COMMAND, nullptr, nullptr); }
    // Takes the focus first, so a later SetFocus(frameWnd) is a real loss of focus. Each message
    // is sent, not posted, so the text has changed on return. The cast keeps bytes above 0x7F from
    // being widened as negative numbers.
    static void type(CScriptEditor* editor, const std::string& text) {
        win::SetFocus(editor->GetCtrl().m_hWnd);
        for (char c : text)
            win::SendMessage(editor->GetCtrl().m_hWnd, win::WM_CHAR, static_cast<unsigned char>(c), 0);
    }
    // Reads what the script holds, as opposed to what the editor shows. It takes the lock itself,
    // as does addScript.
    std::string source() {
        DataModel::Lock lock(game);
        return hello->getSourceText();
    }
    // A script in the workspace with the same text as Hello's.
    std::shared_ptr<Script> addScript(const char* name) {
        DataModel::Lock lock(game);
        std::shared_ptr<Script> made = Creatable<Instance>::createInstance<Script>();
        made->setName(name);
        made->setSource("print(\"hi\")");
        made->setParent(game->getWorkspace());
        return made;
    }
    // Null when the active view is of another kind.
    CScriptEditor* activeEditor() { return dynamic_cast<CScriptEditor*>(frame->GetActiveFrame()->GetActiveView()); }

    // Members are built in this order and destroyed in reverse: the screen must be there before
    // the application and the frame, and outlive them.
    uitest::Screen screen{win::SIZE{1024, 768}};
    EditorApp app;
    // Not deleted by the fixture. TearDown destroys the window, and the MFC frame object goes with
    // it.
    win::CMDIFrameWnd* frame = new win::CMDIFrameWnd;
    win::HWND frameWnd = nullptr;
    std::shared_ptr<DataModel> game;
    std::shared_ptr<Script> hello;
    SourceChanges changes;
};

TEST_F(ScriptEditorTest, TheHookOpensAWindowShowingTheScript) {
    // Registration comes first, because openScriptEditor is the general entry point and reaches
    // this editor through the hook.
    registerScriptEditor();
    openScriptEditor(hello);
    uitest::Screen::pump();
    auto* editor = dynamic_cast<CScriptEditor*>(frame->GetActiveFrame()->GetActiveView());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(caption(editor), "Hello");
    auto& c = editor->GetCtrl();
    EXPECT_EQ(c.GetWholeText(), "print(\"hi\")");
    // Margin 0 is the one that command 32994 switches between 32 and 0 in MarginAndMarkerCommands.
    EXPECT_EQ(c.GetMarginWidthN(0), 32);
    EXPECT_EQ(c.GetMarginWidthN(2), 16);
    EXPECT_FALSE(c.GetReadOnly());
    EXPECT_FALSE(c.GetModify());
    // In print("hi") the opening quote is at 6, so position 7 is the h inside the string.
    EXPECT_EQ(c.GetStyleAt(7), 6);  // the string
    EXPECT_EQ(c.GetFoldLevel(0), win::CE_FOLDLEVELBASE);
    // Another script opens another window; a request for a script that
    // has an editor makes that editor's window the active one.
    std::shared_ptr<Script> other = addScript("Other");
    openScriptEditor(other);
    uitest::Screen::pump();
    EXPECT_EQ(CScriptEditor::liveCount(), 2);
    EXPECT_EQ(caption(activeEditor()), "Other");
    openScriptEditor(hello);
    uitest::Screen::pump();
    // The count stays at 2 and the active editor is the same object as at the start, so the first
    // window was reused and not replaced by a new one.
    EXPECT_EQ(CScriptEditor::liveCount(), 2);
    EXPECT_EQ(activeEditor(), editor);
}

TEST_F(ScriptEditorTest, CommitOnFocusLossOnceAndOnlyWhenChanged) {
    CScriptEditor* editor = open(hello);
    ASSERT_NE(editor, nullptr);
    // A focus round trip without typing. The frame window lies outside the edit control, so moving
    // there is what triggers a commit.
    win::SetFocus(editor->GetCtrl().m_hWnd);
    win::SetFocus(frameWnd);
    uitest::Screen::pump();
    EXPECT_EQ(changes.count, 0);  // nothing typed, nothing written

    // Puts the caret at 11, the end of the text, so that the typing is appended wherever the caret
    // stood after opening.
    editor->GetCtrl().GotoPos(editor->GetCtrl().GetLength());
    type(editor, " -- edited");
    win::SetFocus(frameWnd);
    uitest::Screen::pump();
    EXPECT_EQ(source(), "print(\"hi\") -- edited");
    // Ten characters were typed but the source changed once: the write happens on the loss of
    // focus, not per key.
    EXPECT_EQ(changes.count, 1);
    // The reload that follows the commit leaves the text unmodified, and
    // the caret where the typing left it.
    EXPECT_FALSE(editor->GetCtrl().GetModify());
    EXPECT_EQ(editor->GetCtrl().GetCurrentPos(), editor->GetCtrl().GetLength());
    // A second round trip after the commit. The text equals the script's again, so the count must
    // stay at 1.
    win::SetFocus(editor->GetCtrl().m_hWnd);
    win::SetFocus(frameWnd);
    uitest::Screen::pump();
    EXPECT_EQ(changes.count, 1);
}

// The Source change a commit makes reaches the editor a moment later:
// what was typed meanwhile stays, modified, and the next commit writes it.
TEST_F(ScriptEditorTest, TypingGoesOnWhileACommitComesBack) {
    CScriptEditor* editor = open(hello);
    ASSERT_NE(editor, nullptr);
    auto& c = editor->GetCtrl();
    c.GotoPos(c.GetLength());
    type(editor, " --");
    // Commits without pumping, so the script already has the new source while its change notice is
    // still on the way to the editor. The typing below falls into that gap.
    editor->commitText();
    type(editor, " edited");
    uitest::Screen::pump();
    // The script holds the text at the moment of the commit; the later characters exist only in
    // the editor.
    EXPECT_EQ(source(), "print(\"hi\") --");
    EXPECT_EQ(c.GetWholeText(), "print(\"hi\") -- edited");
    EXPECT_EQ(c.GetCurrentPos(), c.GetLength());
    EXPECT_TRUE(c.GetModify());
    win::SetFocus(frameWnd);
    uitest::Screen::pump();
    EXPECT_EQ(source(), "print(\"hi\") -- edited");
    EXPECT_FALSE(c.GetModify());
    // A change from elsewhere still replaces what was typed and not written.
    type(editor, "x");
    {
        DataModel::Lock lock(game);
        // The same text as the first commit, and still an outside change: that commit has already
        // come back, so it must not be mistaken for the editor's own.
        hello->setSource("print(\"hi\") --");
    }
    uitest::Screen::pump();
    EXPECT_EQ(c.GetWholeText(), "print(\"hi\") --");
}

TEST_F(ScriptEditorTest, OutsideChangesReloadRenameAndClose) {
    CScriptEditor* a = open(hello);
    ASSERT_TRUE(a);
    type(a, "x");  // not committed: replaced by the new source
    {
        // Both changes are made under one lock and before a single pump, so the editor has to cope
        // with a new source and a new name arriving together.
        DataModel::Lock lock(game);
        hello->setSource("print(2)");
        hello->setName("Renamed");
    }
    uitest::Screen::pump();
    EXPECT_EQ(a->GetCtrl().GetWholeText(), "print(2)");
    EXPECT_EQ(caption(a), "Renamed");
    // Kept as a handle because closing the window ends the editor, and a must not be used after
    // that.
    const win::HWND frameA = a->GetParentFrame()->m_hWnd;
    {
        DataModel::Lock lock(game);
        // Taking the script out of the tree is what deletion looks like to the editor.
        hello->setParent(nullptr);
    }
    uitest::Screen::pump();
    EXPECT_FALSE(win::IsWindow(frameA));
    EXPECT_EQ(CScriptEditor::liveCount(), 0);
}

// Reset rebuilds the game from its copy: the editor follows its script to
// the copy and stays open, writable again; a script that is deleted still
// closes its editor.
TEST_F(ScriptEditorTest, AnEditorFollowsItsScriptThroughReset) {
    registerScriptEditor();
    // Same name and same text as hello, so neither can tell the two apart. The editor is opened on
    // the second one, and only its place among the children identifies its copy.
    const std::shared_ptr<Script> other = addScript("Hello");
    CScriptEditor* editor = open(other);
    ASSERT_NE(editor, nullptr);
    const win::HWND window = editor->GetParentFrame()->m_hWnd;
    DocumentRunControl control;
    {
        // Run, change and reset happen under one lock with no pump in between, so the editor
        // handles its messages when the old script has already been replaced.
        DataModel::Lock lock(game);
        control.run(*game);
        hello->setSource("changed while running");
        control.reset(*game);
    }
    uitest::Screen::pump();
    ASSERT_TRUE(win::IsWindow(window));
    const std::shared_ptr<Script> copy = editor->attachedScript();
    ASSERT_NE(copy, nullptr);
    // The test still holds other, so its address cannot have been reused and different pointers
    // mean different objects.
    EXPECT_NE(copy, other);
    {
        DataModel::Lock lock(game);
        // The second of the two scripts called Hello, as before.
        const auto children = game->getWorkspace()->getChildren();
        // Collects in child order, so named[1] is the later of the two. Finding exactly two also
        // shows that the copies took the place of the old scripts and were not added beside them.
        std::vector<std::shared_ptr<Instance>> named;
        for (const auto& child : *children)
            if (child->getName() == "Hello")
                named.push_back(child);
        ASSERT_EQ(named.size(), 2u);
        EXPECT_EQ(named[1], copy);
    }
    EXPECT_EQ(editor->GetCtrl().GetWholeText(), "print(\"hi\")");
    EXPECT_FALSE(editor->GetCtrl().GetReadOnly());
    {
        DataModel::Lock lock(game);
        // The window closes when the copy is removed, which shows the editor listens to the copy
        // and not just displays its text.
        copy->setParent(nullptr);
    }
    uitest::Screen::pump();
    EXPECT_FALSE(win::IsWindow(window));
    // The observer is set through a static function and would outlast this test, so it is cleared
    // for the tests that follow.
    DocumentRunControl::setResetObserver(nullptr);
}

TEST_F(ScriptEditorTest, RunningMakesReadOnlyAfterCommittingEdits) {
    CScriptEditor* editor = open(hello);
    ASSERT_NE(editor, nullptr);
    editor->GetCtrl().GotoPos(0);
    type(editor, "--");
    {
        DataModel::Lock lock(game);
        // The focus stays in the editor here, so it is the change of run state that causes the
        // commit. The edit has to be written before the text turns read-only.
        game->getRunService()->setRunState(RS_RUNNING);
    }
    uitest::Screen::pump();
    EXPECT_EQ(source(), "--print(\"hi\")");
    EXPECT_TRUE(editor->GetCtrl().GetReadOnly());
    // Keys sent to the read-only editor must leave the text as it was.
    type(editor, "zz");
    EXPECT_EQ(editor->GetCtrl().GetWholeText(), "--print(\"hi\")");
    {
        DataModel::Lock lock(game);
        game->getRunService()->setRunState(RS_STOPPED);
    }
    uitest::Screen::pump();
    EXPECT_FALSE(editor->GetCtrl().GetReadOnly());
}

TEST_F(ScriptEditorTest, EditMenuEnableStates) {
    CScriptEditor* editor = open(hello);
    ASSERT_NE(editor, nullptr);
    auto& c = editor->GetCtrl();
    struct Case {
        const char* name;
        const char* text;
        // Equal values mean a caret without a selection.
        int selStart, selEnd;
        // Cut, Copy, Clear, Select All, Find, Replace
        int cut, copy, clear, selectAll, find, replace;
    };
    // Cut and Copy need a selection, while Select All, Find and Replace need only some text. Clear
    // without a selection needs a character after the caret: in "abc" it is enabled at 1 and
    // disabled at 3.
    const Case cases[] = {
        {"empty", "", 0, 0, 0, 0, 0, 0, 0, 0},
        {"caret at the end", "abc", 3, 3, 0, 0, 0, 1, 1, 1},
        {"caret inside", "abc", 1, 1, 0, 0, 1, 1, 1, 1},
        {"selection", "abc", 0, 2, 1, 1, 1, 1, 1, 1},
    };
    for (const Case& k : cases) {
        c.SetText(k.text);
        c.SetSel(k.selStart, k.selEnd);
        // The checks follow the order of the columns in Case; a handler that made no Enable call
        // would show up as -1.
        EXPECT_EQ(update(editor, 57635).enabled, k.cut) << k.name;
        EXPECT_EQ(update(editor, 57634).enabled, k.copy) << k.name;
        EXPECT_EQ(update(editor, 57632).enabled, k.clear) << k.name;
        EXPECT_EQ(update(editor, 57642).enabled, k.selectAll) << k.name;
        EXPECT_EQ(update(editor, 57636).enabled, k.find) << k.name;
        EXPECT_EQ(update(editor, 57641).enabled, k.replace) << k.name;
    }
}

TEST_F(ScriptEditorTest, MarginAndMarkerCommands) {
    CScriptEditor* editor = open(hello);
    ASSERT_NE(editor, nullptr);
    auto& c = editor->GetCtrl();
    c.SetText("a\nb\nc\n");
    // Checked follows the margin: 1 at a width of 32, 0 once the command has set the width to 0.
    EXPECT_EQ(update(editor, 32994).checked, 1);
    command(editor, 32994);
    EXPECT_EQ(c.GetMarginWidthN(0), 0);
    EXPECT_EQ(update(editor, 32994).checked, 0);
    command(editor, 32994);
    EXPECT_EQ(c.GetMarginWidthN(0), 32);
    c.GotoLine(2);
    EXPECT_EQ(update(editor, 32997).enabled, 1);
    command(editor, 32997);
    EXPECT_EQ(update(editor, 32997).enabled, 0);
    EXPECT_EQ(update(editor, 32998).enabled, 1);
    // Starts above the marker, so 32999 has a line to jump down to.
    c.GotoLine(0);
    command(editor, 32999);
    EXPECT_EQ(c.LineFromPosition(c.GetCurrentPos()), 2);
    // The beep counter runs on across tests, so only its increase means something.
    const unsigned beeps = win::codeEditBeepCount();
    command(editor, 32999);  // none below: a beep, the caret stays
    EXPECT_EQ(win::codeEditBeepCount(), beeps + 1);
    EXPECT_EQ(c.LineFromPosition(c.GetCurrentPos()), 2);
    // The only marker is on the caret's own line, which does not count as a target, so 33000 beeps
    // as well and the total is two above the start.
    command(editor, 33000);
    EXPECT_EQ(win::codeEditBeepCount(), beeps + 2);
}

TEST_F(ScriptEditorTest, SearchDirectionsFromTheSelection) {
    CScriptEditor* editor = open(hello);
    ASSERT_NE(editor, nullptr);
    auto& c = editor->GetCtrl();
    c.SetText("ab ab ab");
    struct Case {
        const char* name;
        int selStart, selEnd;
        bool down;
        int foundStart;  // -1: none, the selection stays
    };
    // In "ab ab ab" the matches begin at 0, 3 and 6. With 3 to 5 selected, searching up passes
    // over the match at 3 and gives 0. From 7, searching down gives nothing, since the last match
    // began at 6 and the search does not start over.
    const Case cases[] = {
        {"down from the caret", 0, 0, true, 0},
        {"down from a selection finds the next", 0, 2, true, 3},
        {"down can overlap the selection", 0, 1, true, 3},
        {"up never finds the selection again", 3, 5, false, 0},
        {"up from the caret", 8, 8, false, 6},
        {"down at the end does not wrap", 7, 7, true, -1},
        {"up at the start does not wrap", 0, 0, false, -1},
    };
    for (const Case& k : cases) {
        c.SetSel(k.selStart, k.selEnd);
        const bool found = editor->SearchFromSelection("ab", k.down, win::FALSE, win::FALSE, win::FALSE);
        EXPECT_EQ(found, k.foundStart >= 0) << k.name;
        // A failed search must leave the selection where it was, so the expected start falls back
        // to the case's own.
        EXPECT_EQ(c.GetSelectionStart(), k.foundStart >= 0 ? k.foundStart : k.selStart) << k.name;
    }
}

TEST_F(ScriptEditorTest, ReplaceAndReplaceAll) {
    CScriptEditor* editor = open(hello);
    ASSERT_NE(editor, nullptr);
    auto& c = editor->GetCtrl();
    c.SetText("hi hi hi");
    // A selection that is not a match only moves to the next match.
    c.SetSel(1, 2);
    // The "i" at 1 to 2 is not a match, so the first call changes no text and selects the "hi" at
    // 3. The second call finds that match selected and replaces it.
    editor->HandleReplace("hi", "yo", win::TRUE, win::FALSE, win::FALSE, win::FALSE);
    EXPECT_EQ(c.GetWholeText(), "hi hi hi");
    EXPECT_EQ(c.GetSelectionStart(), 3);
    editor->HandleReplace("hi", "yo", win::TRUE, win::FALSE, win::FALSE, win::FALSE);
    EXPECT_EQ(c.GetWholeText(), "hi yo hi");
    // A replacement that recreates the match ends.
    editor->HandleReplaceAll("hi", "hihi", win::FALSE, win::FALSE, win::FALSE);
    EXPECT_EQ(c.GetWholeText(), "hihi yo hihi");
    const unsigned beeps = win::codeEditBeepCount();
    // Nothing matches, which is reported by one beep.
    editor->HandleReplaceAll("zz", "x", win::FALSE, win::FALSE, win::FALSE);
    EXPECT_EQ(win::codeEditBeepCount(), beeps + 1);
    EXPECT_EQ(c.GetCurrentPos(), 0);
    // An empty regular-expression match ends too.
    editor->HandleReplaceAll("x*", "-", win::FALSE, win::FALSE, win::TRUE);
    // The pattern also matches the empty text. The 12 characters contain no x, so there is an
    // empty match at each of the 13 positions, and 13 dashes plus 12 characters make 25.
    EXPECT_EQ(c.GetWholeText().size(), 2 * std::string("hihi yo hihi").size() + 1);
}

TEST_F(ScriptEditorTest, FindNextRepeatsTheLastSearchInAnotherEditor) {
    CScriptEditor* a = open(hello);
    CScriptEditor* b = open(addScript("Other"));
    ASSERT_TRUE(a && b);
    a->GetCtrl().SetSel(0, 0);
    a->HandleFindNext("hi", win::TRUE, win::FALSE, win::FALSE, win::FALSE);
    EXPECT_EQ(a->GetCtrl().GetSelectionStart(), 7);
    b->GetCtrl().SetSel(11, 11);
    // The search ran in a, yet the command is enabled in b: the last search is shared between
    // editors.
    ItemState state = update(b, 57640);
    EXPECT_EQ(state.enabled, 1);
    // Remembered as searching down: from the end nothing is found.
    const unsigned beeps = win::codeEditBeepCount();
    // The caret of b is at 11, the end of its text, so the remembered downward search has nothing
    // left to find.
    command(b, 57640);
    EXPECT_EQ(win::codeEditBeepCount(), beeps + 1);
    // There is no other match above the selection of a, but the direction is remembered all the
    // same, and b now searches up from 11 and finds 7.
    a->HandleFindNext("hi", win::FALSE, win::FALSE, win::FALSE, win::FALSE);
    command(b, 57640);
    EXPECT_EQ(b->GetCtrl().GetSelectionStart(), 7);
}

// The text's size in points: its line's height on the screen (96 pixels an
// inch) in the script editor's font, 9-point Verdana.
namespace {
double editorLineHeightInPoints() {
    win::HDC screen = win::GetDC(nullptr);
    win::LOGFONT lf{};
    // 9 points at 96 pixels an inch: 900 / 72 is 12.5, cut to 12. The 36 is half the divisor and
    // makes the division round to nearest. The minus sign asks for a character height and not a
    // cell height.
    lf.lfHeight = -(9 * 96 + 36) / 72;
    std::strncpy(lf.lfFaceName, "Verdana", sizeof lf.lfFaceName - 1);
    win::HFONT font = win::CreateFontIndirect(&lf);
    win::HGDIOBJ old = win::SelectObject(screen, font);
    win::TEXTMETRIC tm{};
    win::GetTextMetrics(screen, &tm);
    // A font must not be deleted while it is selected into a device context, so the old one goes
    // back first.
    win::SelectObject(screen, old);
    win::DeleteObject(font);
    win::ReleaseDC(nullptr, screen);
    // Converts pixels to points: 16 pixels, for example, give 12 points.
    return tm.tmHeight * 72.0 / 96.0;
}
}  // namespace

TEST_F(ScriptEditorTest, APrintedShortScriptIsOnePageWithHeaderAndFooterAtTheirSizes) {
    CScriptEditor* editor = open(hello);
    ASSERT_NE(editor, nullptr);
    testing_support::TempFolder folder;
    const std::string output = folder.path + "/hello.pdf";
    win::CPrintInfo info;
    // Prints directly to the given path, so no print dialog has to be answered.
    info.m_bDirect = win::TRUE;
    info.m_strOutput = output.c_str();
    ASSERT_TRUE(editor->PrintWith(info));
    // The skip ends the test here, but the printing itself has been checked by then.
    if (!testing_support::havePdfTools())
        GTEST_SKIP() << "no PDF tools";
    EXPECT_EQ(testing_support::pdfPageCount(output), 1);
    const std::string text = testing_support::pdfText(output, 1, 1);
    EXPECT_NE(text.find("Hello - Printed on"), std::string::npos) << text;
    EXPECT_NE(text.find("Page 1"), std::string::npos) << text;
    EXPECT_NE(text.find("print(\"hi\")"), std::string::npos) << text;
    // On paper the words measure what they measure on the screen, in
    // points: the script's line as its font, the header and footer as the
    // printer's default font (12 points).
    const double line = editorLineHeightInPoints();
    std::map<std::string, double> heights;
    // Words with equal text share one entry, and the last one's height stays.
    for (const testing_support::PdfWord& w : testing_support::pdfWords(output, 1))
        heights[w.text] = w.height();
    const struct {
        const char* word;
        // The word list gives quotes in escaped form, unlike the plain text searched above, so the
        // key has to be written that way.
        double points;
    } cases[] = {{"print(&quot;hi&quot;)", line}, {"Printed", 12.0}, {"Page", 12.0}};
    for (const auto& c : cases) {
        // Checked first because indexing the map with an absent word would insert a height of 0.
        // The tolerance below is a tenth, so 12 points may measure 10.8 to 13.2.
        ASSERT_EQ(heights.count(c.word), 1u) << c.word;
        EXPECT_NEAR(heights[c.word], c.points, c.points / 10) << c.word;
    }
}

// Print preview shows the page as it prints: the header's 12-point line is
// 12 points of the sheet's height (Letter or A4) on the screen too (its
// ink, from the capitals' tops to the descenders, at least half of that).
TEST_F(ScriptEditorTest, PrintPreviewShowsTheTextAtThePagesScale) {
    CScriptEditor* editor = open(hello);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->DoPrintPreview());
    // The preview takes over as the active view of the editor's own frame.
    auto* preview = dynamic_cast<win::CPreviewView*>(editor->GetParentFrame()->GetActiveView());
    ASSERT_NE(preview, nullptr);
    // Zooms in before measuring, so that the header's line covers more pixels and a pixel of
    // rounding matters less.
    for (int zoom = 0; zoom < 2; ++zoom)
        win::SendMessage(preview->m_hWnd, win::WM_COMMAND, win::AFX_ID_PREVIEW_ZOOMIN, 0);
    // Paints now, so the snapshot shows the zoomed page. The page rectangle is also read after
    // zooming.
    win::UpdateWindow(preview->m_hWnd);
    const win::RECT page = preview->GetPageRect(0);
    const win::PixelBuffer pixels = uitest::Screen::snapshot(preview->m_hWnd);
    // The first run of rows with ink from the sheet's top: the header's text.
    int first = -1, last = -1;
    win::RECT client{};
    win::GetClientRect(preview->m_hWnd, &client);
    // The zoomed sheet can reach beyond the window, so the scan keeps to the part that is both on
    // the sheet and in the snapshot.
    for (int y = std::max<int>(page.top, 0); y < std::min<int>(page.bottom, client.bottom); ++y) {
        bool ink = false;
        // A row has ink as soon as one pixel's lowest byte is below half; the loop condition then
        // ends the row.
        for (int x = std::max<int>(page.left, 0); x < std::min<int>(page.right, client.right) && !ink; ++x)
            ink = (pixels.pixel(x, y) & 0xFF) < 0x80;
        if (ink && first < 0)
            first = y;
        if (ink)
            last = y;
        // The first blank row after ink ends the run, so text further down the page is not
        // measured with the header.
        if (!ink && first >= 0)
            break;
    }
    ASSERT_GE(first, 0) << "no ink on the sheet";
    // Sheet height in points: 297 mm gives about 842 for A4, 11 inches give 792 for Letter.
    const double sheet = win::LocalePaperSize() == win::DMPAPER_A4 ? 2970 / 25.4 * 72 / 10 : 11 * 72;
    const double line = 12.0 / sheet * double(page.bottom - page.top);
    EXPECT_GE(last - first + 1, line / 2) << "line " << line;
    EXPECT_LE(last - first + 1, line * 1.2) << "line " << line;
    win::SendMessage(preview->m_hWnd, win::WM_COMMAND, win::AFX_ID_PREVIEW_CLOSE, 0);
}

TEST_F(ScriptEditorTest, ASourceThatIsNotUtf8IsKeptUnlessEdited) {
    const std::string bad = "print(\"\xff\xfe\")";
    {
        DataModel::Lock lock(game);
        hello->setSource(bad);
    }
    // Read after the setSource above, which has itself been counted.
    const int before = changes.count;
    CScriptEditor* editor = open(hello);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetCtrl().GetWholeText(), bad);
    // The round trip offers the editor a chance to commit. Bytes that are not UTF-8 must neither
    // be rewritten nor counted as an edit.
    win::SetFocus(editor->GetCtrl().m_hWnd);
    win::SetFocus(frameWnd);
    uitest::Screen::pump();
    EXPECT_EQ(source(), bad);
    EXPECT_EQ(changes.count, before);
}

TEST_F(ScriptEditorTest, OneFindDialogAtATimeWithItsRegularExpressionBox) {
    CScriptEditor* editor = open(hello);
    ASSERT_NE(editor, nullptr);
    auto& c = editor->GetCtrl();
    c.SetText("a1 b22 c333");
    c.SetSel(0, 0);
    // The find state is shared and may carry flags from an earlier search, so those this test
    // depends on are set first.
    CodeEdit::FindState& state = CodeEdit::findState();
    state.searchDown = true;
    state.regularExpression = false;
    editor->ShowFindReplace(win::TRUE);
    ASSERT_NE(state.dialog, nullptr);
    // Kept because state.dialog points to another dialog once Replace opens.
    const win::HWND find = state.dialog->GetSafeHwnd();
    ASSERT_NE(win::GetDlgItem(find, 1042), nullptr);
    win::SetDlgItemText(find, 1152, "[0-9]+");
    win::CheckDlgButton(find, 1042, static_cast<win::UINT>(win::BST_CHECKED));
    win::SendMessage(find, win::WM_COMMAND, win::IDOK, 0);  // Find Next
    // The first run of digits in "a1 b22 c333" is the single character from 1 to 2. A literal
    // search for the pattern would have found nothing.
    EXPECT_EQ(c.GetSelectionStart(), 1);
    EXPECT_EQ(c.GetSelectionEnd(), 2);
    EXPECT_TRUE(state.regularExpression);
    // Replace closes Find and opens with the same flags.
    editor->ShowFindReplace(win::FALSE);
    uitest::Screen::pump();
    EXPECT_FALSE(win::IsWindow(find));
    ASSERT_NE(state.dialog, nullptr);
    EXPECT_FALSE(state.dialogFindOnly);
    EXPECT_EQ(win::IsDlgButtonChecked(state.dialog->GetSafeHwnd(), 1042), static_cast<win::UINT>(win::BST_CHECKED));
    win::SendMessage(state.dialog->GetSafeHwnd(), win::WM_CLOSE, 0, 0);
    uitest::Screen::pump();
    // The shared pointer to the dialog must be cleared on closing, or the next request would use a
    // dead window.
    EXPECT_EQ(state.dialog, nullptr);
}

}  // namespace
}  // namespace VNT
