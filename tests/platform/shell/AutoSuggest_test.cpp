// Completion of typed text: the candidates from a folder and from the
// typed-address list per flag set, the bounded address list, and the
// drop-down an attached edit shows as the user types, moves through with
// the keys, chooses from with a click and closes.
#include "platform/shell/AutoSuggest.h"

#include "platform/comctl/ControlClasses.h"
#include "platform/comctl/edit/EditMessages.h"
#include "platform/comctl/listbox/ListBoxMessages.h"
#include "platform/shell/AutoCompleteSource.h"
#include "platform/window/Modules.h"
#include "platform/comctl/ControlTest.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace win;

namespace {

// A folder with two files, a sub-folder and a hidden file, and the user's
// registry in a folder of its own.
class AutoSuggest : public ctltest::ControlTest {
protected:
    // The member folders are constructed before this body runs, so their paths can be used here.
    // The entries are picked for the matching cases: "Alps" and "alpha.txt" share their first
    // letters apart from case, "beta" begins differently, and ".hidden" starts with a dot.
    AutoSuggest() {
        RegisterControlClasses();
        std::filesystem::create_directory(files.path + "/Alps");
        std::ofstream(files.path + "/alpha.txt") << "a";
        std::ofstream(files.path + "/beta") << "b";
        std::ofstream(files.path + "/.hidden") << "h";
    }
    std::string in(const std::string& name) const { return files.path + "/" + name; }
    HWND dropdownOf(HWND edit) const { return autoSuggestDropdownOf(edit); }
    // Gives the drop-down's topmost child window, which the tests use as its list box. It is
    // looked up afresh on every call, so it needs an edit that has a drop-down at that moment.
    HWND listOf(HWND edit) const { return GetWindow(dropdownOf(edit), GW_CHILD); }

    testing_support::TempUserFolders user;
    testing_support::TempFolder files;
};

}  // namespace

TEST_F(AutoSuggest, CandidatesFollowTheFlags) {
    addTypedUrl("http://www.example.org/a");
    addTypedUrl("ftp://files.example.net/");
    const struct {
        std::string typed;
        DWORD flags;
        std::vector<std::string> expected;
    } cases[] = {
        {in("al"), SHACF_FILESYSTEM, {in("Alps"), in("alpha.txt")}},
        {in("AL"), SHACF_FILESYS_DIRS, {in("Alps")}},
        {in(""), SHACF_FILESYSTEM, {in("Alps"), in("alpha.txt"), in("beta")}},
        {in(".h"), SHACF_FILESYSTEM, {in(".hidden")}},
        {in("al"), SHACF_URLALL, {}},
        {"exa", SHACF_URLALL, {"http://www.example.org/a"}},
        {"files", SHACF_URLHISTORY, {"ftp://files.example.net/"}},
        {"http://www.ex", SHACF_DEFAULT, {"http://www.example.org/a"}},
        {"exa", SHACF_FILESYS_ONLY, {}},
        {"", SHACF_DEFAULT, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(autoCompleteCandidates(c.typed, c.flags, 100), c.expected) << c.typed << " flags " << c.flags;
    // The same query gave three entries above, where the limit of 100 cut nothing.
    EXPECT_EQ(autoCompleteCandidates(in(""), SHACF_FILESYSTEM, 2).size(), 2u) << "the limit holds";
}

TEST_F(AutoSuggest, TheTypedAddressListKeepsTheNewestAndMovesARepeatToTheFront) {
    // Thirty distinct addresses overfill the list. With host29 at the front and host5 at the back,
    // 25 remain and host0 to host4 have dropped out.
    for (int i = 0; i < 30; ++i)
        addTypedUrl("http://host" + std::to_string(i) + ".example.org/");
    std::vector<std::string> urls = typedUrls();
    ASSERT_EQ(urls.size(), kTypedUrlLimit);
    EXPECT_EQ(urls.front(), "http://host29.example.org/");
    EXPECT_EQ(urls.back(), "http://host5.example.org/");
    // host10 is still among those kept, so adding it again must move the entry: the size stays at
    // the limit and no second copy appears.
    addTypedUrl("http://host10.example.org/");
    urls = typedUrls();
    EXPECT_EQ(urls.size(), kTypedUrlLimit);
    EXPECT_EQ(urls.front(), "http://host10.example.org/");
    EXPECT_EQ(std::count(urls.begin(), urls.end(), "http://host10.example.org/"), 1);
    addTypedUrl(std::string(5000, 'x'));
    EXPECT_EQ(typedUrls().front(), "http://host10.example.org/") << "an over-long address is not kept";
}

TEST_F(AutoSuggest, TypingShowsTheDropdownAndTheKeysMoveThroughIt) {
    HWND edit = make("EDIT", ES_AUTOHSCROLL, RECT{10, 10, 300, 32});
    ASSERT_EQ(SHAutoComplete(edit, SHACF_FILESYSTEM), 0);
    // Scripted characters go to the window with the focus, so the edit needs it before they are
    // sent.
    SetFocus(edit);
    scr.script().chars(in("al"));
    scr.run();
    HWND dropdown = dropdownOf(edit);
    ASSERT_NE(dropdown, nullptr);
    EXPECT_TRUE(IsWindowVisible(dropdown));
    char cls[64] = {};
    GetClassName(dropdown, cls, sizeof cls);
    EXPECT_STREQ(cls, kAutoSuggestDropdownClass);
    EXPECT_EQ(GetFocus(), edit) << "the drop-down never takes the keyboard";
    // Both rectangles are in screen coordinates, so they compare directly: the list hangs from the
    // edit's lower left corner.
    RECT box{}, under{};
    GetWindowRect(edit, &box);
    GetWindowRect(dropdown, &under);
    EXPECT_EQ(under.top, box.bottom);
    EXPECT_EQ(under.left, box.left);
    EXPECT_EQ(SendMessage(listOf(edit), LB_GETCOUNT, 0, 0), 2);

    // No row is chosen at first, so the first Down takes row 0 and the second row 1. Each puts its
    // text into the edit while the typed text is remembered for Escape.
    scr.script().key(VK_DOWN);
    scr.run();
    EXPECT_EQ(text(edit), in("Alps"));
    scr.script().key(VK_DOWN);
    scr.run();
    EXPECT_EQ(text(edit), in("alpha.txt"));
    scr.script().key(VK_ESCAPE);
    scr.run();
    EXPECT_EQ(text(edit), in("al")) << "Escape brings back what was typed";
    EXPECT_FALSE(IsWindowVisible(dropdown));

    // Escape has already hidden the drop-down, so this checks that more typing without a match
    // does not open it again.
    scr.script().chars("zz");
    scr.run();
    EXPECT_FALSE(IsWindowVisible(dropdown)) << "no completion, no drop-down";
    // The handle saved earlier is what gets tested afterwards, as the edit can no longer be asked
    // for its drop-down.
    DestroyWindow(edit);
    EXPECT_FALSE(IsWindow(dropdown)) << "the drop-down goes with its edit";
}

TEST_F(AutoSuggest, AClickChoosesARowAndAutoAppendSelectsTheAddedPart) {
    HWND edit = make("EDIT", ES_AUTOHSCROLL, RECT{10, 10, 300, 32});
    // The forced flag turns appending on whatever the user's own setting says.
    ASSERT_EQ(SHAutoComplete(edit, SHACF_FILESYSTEM | SHACF_AUTOAPPEND_FORCE_ON), 0);
    SetFocus(edit);
    scr.script().chars(in("be"));
    scr.run();
    EXPECT_EQ(text(edit), in("beta"));
    DWORD start = 0, end = 0;
    // The selection covers just the appended "ta", from the length of the typed path to the end,
    // so the next character typed replaces it.
    SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, in("be").size());
    EXPECT_EQ(end, in("beta").size());

    // Backspace deletes the selected "ta". If completion appended again at once, the user could
    // never get rid of it.
    scr.script().key(VK_BACK);
    scr.run();
    EXPECT_EQ(text(edit), in("be")) << "Backspace removes the appended part and appends nothing";

    SetWindowText(edit, "");
    scr.script().chars(in("al"));
    scr.run();
    HWND list = listOf(edit);
    ASSERT_TRUE(IsWindowVisible(dropdownOf(edit)));
    RECT row{};
    // Row 1 is "alpha.txt", so the result cannot be mistaken for the first candidate, "Alps". The
    // rectangle is in the list's client coordinates, and the click lands a few pixels inside the
    // row.
    SendMessage(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row));
    scr.script().click(list, POINT{row.left + 3, row.top + 2});
    scr.run();
    EXPECT_EQ(text(edit), in("alpha.txt"));
    EXPECT_FALSE(IsWindowVisible(dropdownOf(edit)));
    EXPECT_EQ(GetFocus(), edit);
}

TEST_F(AutoSuggest, TheLibraryAnswersSHAutoCompleteByName) {
    // Registration comes first so that LoadLibrary can find the library by its name.
    registerShellLibrary();
    HMODULE shell = LoadLibrary("shlwapi.dll");
    ASSERT_NE(shell, nullptr);
    using Entry = HRESULT (*)(HWND, DWORD);
    auto entry = reinterpret_cast<Entry>(GetProcAddress(shell, "SHAutoComplete"));
    ASSERT_NE(entry, nullptr);
    // A negative HRESULT means failure, so the test accepts any error code.
    EXPECT_LT(entry(nullptr, SHACF_DEFAULT), 0) << "no window";
    EXPECT_EQ(GetProcAddress(shell, "SHNothing"), nullptr);
    FreeLibrary(shell);
}
