/*
 * Checks how keyboard tip letters are derived from captions, and that preset texts and prefixes
 * survive the calculation.
 */
#include "toolkit/commandbars/keys/KeyboardTips.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VNT;

// A caption's mnemonic or first character is used alone while it is unique. Sharing captions get a
// second letter: File, Format and Favorites become FI, FO and FA, and Zoom In and Zoom Out take
// their second word's initial. Identical captions without further letters are numbered.
TEST(KeyboardTips, TipsSharingALetterGetDistinctSecondLetters) {
    struct Case {
        std::vector<const char*> captions;
        std::vector<const char*> texts;
    };
    const Case cases[] = {
        {{"&File", "&Format", "Favorites"}, {"FI", "FO", "FA"}},
        {{"&Edit", "&View"}, {"E", "V"}},
        {{"Save &As", "Save All"}, {"A", "S"}},
        {{"Fill &Down", "Fill &Up"}, {"D", "U"}},
        {{"Zoom In", "Zoom Out"}, {"ZI", "ZO"}},
        {{"&&Co", "C"}, {"&", "C"}},  // "&&" is no mnemonic: the first character
        {{"F", "F"}, {"F1", "F2"}},
        {{"", "&Help"}, {"H"}},
    };
    for (const Case& c : cases) {
        std::vector<STKKeyboardTipText> tips;
        for (const char* caption : c.captions) {
            STKKeyboardTipText tip;
            tip.caption = caption;
            tips.push_back(tip);
        }
        // Changes the vector in place and drops tips with an empty caption, so {"", "&Help"}
        // leaves one entry.
        STKCalcKeyboardTipTexts(tips);
        std::vector<std::string> texts;
        for (const STKKeyboardTipText& tip : tips)
            texts.push_back(tip.text.GetString());
        EXPECT_EQ(texts, std::vector<std::string>(c.texts.begin(), c.texts.end())) << c.captions[0];
    }
}

// The prefix Y2 becomes Panel's whole text; no letter of the caption is added.
TEST(KeyboardTips, ExplicitTextsAndPrefixesAreKept) {
    std::vector<STKKeyboardTipText> tips(3);
    tips[0].caption = "&File";
    tips[0].explicitText = "FL";
    tips[1].caption = "&Find";
    tips[2].caption = "Panel";
    tips[2].prefix = "Y2";
    STKCalcKeyboardTipTexts(tips);
    EXPECT_STREQ(tips[0].text.GetString(), "FL");
    // The explicit "FL" takes L; the other F tip takes the next free letter.
    EXPECT_STREQ(tips[1].text.GetString(), "FI");
    EXPECT_STREQ(tips[2].text.GetString(), "Y2");
}
