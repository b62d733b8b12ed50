// The in-process clipboard and registered names.
#include "TestWindows.h"

#include "platform/window/Clipboard.h"

#include <cstring>
#include <string>

using namespace win;

// Fixture whose helpers carry strings into and out of the global memory blocks that the clipboard
// works with.
class Clipboard : public wt::WindowTest {
protected:
    // A moveable block must be locked to get at its bytes and unlocked afterwards. No terminator
    // is added, so "hello" makes a block of 5 bytes.
    HGLOBAL block(const std::string& bytes) {
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
        GlobalUnlock(h);
        return h;
    }
    // Takes the length from GlobalSize and not from a terminator, so zero bytes inside the data
    // survive. A null pointer from the lock gives an empty string. The tests open the clipboard
    // before calling this.
    std::string read(UINT format) {
        auto h = static_cast<HGLOBAL>(GetClipboardData(format));
        const void* p = GlobalLock(h);
        std::string s = p ? std::string(static_cast<const char*>(p), GlobalSize(h)) : std::string();
        GlobalUnlock(h);
        return s;
    }
};

TEST_F(Clipboard, RegisteredNamesShareOneNumberAndAreBounded) {
    const UINT format = RegisterClipboardFormat("Vantor");
    EXPECT_GE(format, 0xC000u);
    EXPECT_EQ(RegisterClipboardFormat("Vantor"), format);
    // Names match without regard to case, and the spelling registered first is the one read back
    // below.
    EXPECT_EQ(RegisterClipboardFormat("VANTOR"), format);
    char name[64];
    EXPECT_EQ(GetClipboardFormatName(format, name, sizeof name), 6);
    EXPECT_STREQ(name, "Vantor");
    char small[4];
    // Four bytes hold three characters and the terminator; the result counts only the characters.
    EXPECT_EQ(GetClipboardFormatName(format, small, sizeof small), 3);
    EXPECT_STREQ(small, "Van");
    // CF_TEXT is a predefined format with no registered name, so the length is 0.
    EXPECT_EQ(GetClipboardFormatName(CF_TEXT, name, sizeof name), 0);
    // Names may have 1 to 255 characters; outside that range the result is 0.
    EXPECT_EQ(RegisterClipboardFormat(std::string(256, 'x').c_str()), 0u);
    EXPECT_NE(RegisterClipboardFormat(std::string(255, 'x').c_str()), 0u);
    EXPECT_EQ(RegisterClipboardFormat(""), 0u);
}

TEST_F(Clipboard, DataRoundTripsAndOwnersAreTold) {
    HWND a = wt::make("Plain", "a", WS_POPUP, RECT{0, 0, 10, 10});
    HWND b = wt::make("Plain", "b", WS_POPUP, RECT{0, 0, 10, 10});
    scr.log().name(a, "a");
    const UINT format = RegisterClipboardFormat("Vantor");
    ASSERT_TRUE(OpenClipboard(a));
    EXPECT_FALSE(OpenClipboard(b)) << "another window has it open";
    ASSERT_TRUE(EmptyClipboard());
    ASSERT_NE(SetClipboardData(format, block("hello")), nullptr);
    // EmptyClipboard made a the owner, because a had the clipboard open at that moment.
    EXPECT_EQ(GetClipboardOwner(), a);
    ASSERT_TRUE(CloseClipboard());

    // These queries are made while the clipboard is closed and must still answer. Enumeration
    // starts from 0 and ends with 0 after the last format.
    EXPECT_TRUE(IsClipboardFormatAvailable(format));
    EXPECT_EQ(EnumClipboardFormats(0), format);
    EXPECT_EQ(EnumClipboardFormats(format), 0u);
    ASSERT_TRUE(OpenClipboard(b));
    EXPECT_EQ(read(format), "hello");
    // Cleared so that only the messages sent by the next EmptyClipboard are compared.
    scr.log().clear();
    ASSERT_TRUE(EmptyClipboard());
    // When b empties the clipboard, the previous owner a is told, and ownership then passes to b.
    EXPECT_EQ(scr.log().only({WM_DESTROYCLIPBOARD}).labelled(), std::vector<std::string>{"a:WM_DESTROYCLIPBOARD"});
    EXPECT_FALSE(IsClipboardFormatAvailable(format));
    EXPECT_EQ(GetClipboardOwner(), b);
    EXPECT_EQ(SetClipboardData(format, reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(0x1234))), nullptr)
        << "not a block of ours";
    CloseClipboard();
    EXPECT_EQ(SetClipboardData(format, block("late")), nullptr) << "the clipboard is closed";
}

TEST_F(Clipboard, AnOwnerDestroyedLeavesItsDataAndNoOwner) {
    HWND a = wt::make("Plain", "a", WS_POPUP, RECT{0, 0, 10, 10});
    ASSERT_TRUE(OpenClipboard(a));
    EmptyClipboard();
    SetClipboardData(CF_TEXT, block("kept"));
    // The window is destroyed while it both owns the clipboard and holds it open, so both roles
    // must end while the data stays.
    DestroyWindow(a);
    EXPECT_EQ(GetClipboardOwner(), nullptr);
    EXPECT_EQ(GetOpenClipboardWindow(), nullptr);
    ASSERT_TRUE(OpenClipboard(nullptr)) << "no longer held open by the destroyed window";
    EXPECT_EQ(read(CF_TEXT), "kept");
    EmptyClipboard();
    CloseClipboard();
}

// While we do not hold the clipboard, Paste asks whoever does, also when
// another program copied before we ever held it; once we hold it again, our
// own data answers.
TEST_F(Clipboard, WhileWeDoNotHoldItAnotherProgramsDataIsAsked) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();  // no owner and no data: as at the start
    CloseClipboard();
    // The explicit length 7 keeps the terminating zero after the six letters, and the read must
    // return it too.
    scr.backend().setForeignClipboard({{CF_TEXT, std::string("theirs", 7)}});
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(read(CF_TEXT), std::string("theirs", 7));
    CloseClipboard();

    HWND a = wt::make("Plain", "a", WS_POPUP, RECT{0, 0, 10, 10});
    ASSERT_TRUE(OpenClipboard(a));
    // Emptying with a as the open window makes us the owner. From here the other program's data
    // must not show through, even while we have none of our own.
    EmptyClipboard();
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT)) << "ours now, and empty";
    SetClipboardData(CF_TEXT, block("ours"));
    EXPECT_EQ(read(CF_TEXT), "ours");
    EmptyClipboard();
    CloseClipboard();
    DestroyWindow(a);
    scr.backend().setForeignClipboard({});
}

TEST_F(Clipboard, GlobalBlocksRefuseStaleHandlesAndHugeSizes) {
    HGLOBAL h = GlobalAlloc(GHND, 5);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalSize(h), 5u);
    // GHND asks for zeroed memory, so the last of the five bytes is 0.
    EXPECT_EQ(static_cast<const char*>(GlobalLock(h))[4], 0);
    GlobalUnlock(h);
    EXPECT_EQ(GlobalFree(h), nullptr);
    EXPECT_EQ(GlobalLock(h), nullptr);
    // GlobalFree returns null on success and the handle itself on failure, so a second free must
    // give the handle back.
    EXPECT_EQ(GlobalFree(h), h);
    EXPECT_EQ(GlobalAlloc(GMEM_FIXED, kLargestGlobalBlock + 1), nullptr);
}

TEST_F(Clipboard, RegisterWindowMessageGivesOneIdPerName) {
    const UINT id = RegisterWindowMessage("VantorPing");
    EXPECT_GE(id, 0xC000u);
    // Registered messages lie in 0xC000 to 0xFFFF, apart from the numbers that windows define for
    // themselves.
    EXPECT_LE(id, 0xFFFFu);
    EXPECT_EQ(RegisterWindowMessage("VantorPing"), id);
    EXPECT_NE(RegisterWindowMessage("VantorPong"), id);
}
