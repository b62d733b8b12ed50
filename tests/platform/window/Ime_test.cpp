// Compositions an input method finishes: their messages in order, the
// characters the default procedure types from them, and the result string.
#include "TestWindows.h"

#include "platform/window/Ime.h"

#include <cstring>

using namespace win;
using wt::make;

// The script hands a finished text to the window with the focus, and the tests follow it from
// there. Each character arrives as one WM_IME_CHAR holding its code point, from which the WM_CHAR
// messages come, while the whole text stays readable as UTF-8 through the input context after the
// composition has ended. The tests need the focus set before the composition is played.
class Ime : public wt::WindowTest {};

TEST_F(Ime, AFinishedCompositionTypesEachCharacterOnceInTheUnitsOfANarrowWindow) {
    HWND frame = make("Plain", "frame", WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 100});
    HWND field = make("Plain", "field", WS_CHILD | WS_VISIBLE, RECT{10, 10, 110, 30}, frame);
    scr.log().name(field, "field");
    struct Case {
        const char* text;
        std::vector<WPARAM> imeChars;
        std::vector<WPARAM> chars;
    };
    const Case cases[] = {
        {"\xC3\xA9", {0xE9}, {0xC3, 0xA9}},               // é: two UTF-8 bytes
        {"a\xE4\xB8\xAD", {'a', 0x4E2D}, {'a', 0x4E2D}},  // ASCII and a CJK code point as they are
        {"\xF0\x9F\x98\x80", {0x1F600}, {0x1F600}},       // beyond the basic plane
    };
    for (const Case& c : cases) {
        // The focus is set in a run of its own, and the log cleared after it, so that only the
        // composition's messages are compared.
        scr.script().call([field] { SetFocus(field); });
        scr.run();
        scr.log().clear();
        scr.script().composition(c.text);
        scr.run();
        const auto field_ = scr.log().of(field);
        std::vector<WPARAM> imeChars, chars;
        for (const auto& m : field_.only({WM_IME_CHAR}).entries())
            imeChars.push_back(m.wParam);
        for (const auto& m : field_.only({WM_CHAR}).entries())
            chars.push_back(m.wParam);
        EXPECT_EQ(imeChars, c.imeChars) << c.text;
        EXPECT_EQ(chars, c.chars) << c.text;
        const auto order = field_.only({WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION, WM_IME_ENDCOMPOSITION}).entries();
        ASSERT_EQ(order.size(), 3u) << scr.log().text();
        EXPECT_EQ(order[0].message, WM_IME_STARTCOMPOSITION);
        EXPECT_EQ(order[1].message, WM_IME_COMPOSITION);
        EXPECT_EQ(order[1].lParam, static_cast<LPARAM>(GCS_RESULTSTR));
        // The composition message carries the first character only: 'a' for the text of two
        // characters.
        EXPECT_EQ(order[1].wParam, c.imeChars[0]);
        EXPECT_EQ(order[2].message, WM_IME_ENDCOMPOSITION);
        const HIMC himc = ImmGetContext(field);
        // A null buffer asks for the length in bytes, not characters: 2, 4 and 4 for the three
        // texts.
        EXPECT_EQ(ImmGetCompositionString(himc, GCS_RESULTSTR, nullptr, 0), static_cast<LONG>(std::strlen(c.text)));
        ImmReleaseContext(field, himc);
    }
}

TEST_F(Ime, TheResultStringIsCutBetweenCharactersAndOtherIndexesHaveNoData) {
    HWND frame = make("Plain", "frame", WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 100});
    scr.script().call([frame] { SetFocus(frame); }).composition("a\xC3\xA9");
    scr.run();
    const HIMC himc = ImmGetContext(frame);
    // Zeroed, so that the one byte copied by the first read is followed by a terminator for the
    // comparison.
    char buffer[8] = {};
    // Two bytes would split é: only "a" comes.
    EXPECT_EQ(ImmGetCompositionString(himc, GCS_RESULTSTR, buffer, 2), 1);
    EXPECT_STREQ(buffer, "a");
    // Three bytes are the whole text, one for "a" and two for é.
    EXPECT_EQ(ImmGetCompositionString(himc, GCS_RESULTSTR, buffer, sizeof buffer), 3);
    // The composition is finished, so its string is empty and gives 0, which is distinct from the
    // error for an index without data.
    EXPECT_EQ(ImmGetCompositionString(himc, GCS_COMPSTR, buffer, sizeof buffer), 0);
    EXPECT_EQ(ImmGetCompositionString(himc, 0x10, buffer, sizeof buffer), IMM_ERROR_NODATA);
    ImmReleaseContext(frame, himc);
    DestroyWindow(frame);
    // The old handle no longer gives the text once its window is destroyed.
    EXPECT_EQ(ImmGetCompositionString(himc, GCS_RESULTSTR, buffer, sizeof buffer), IMM_ERROR_NODATA);
}
