/*
 * Works out the characters to type for each keyboard tip, in two passes. The first gives every tip
 * a starting text from its explicit text, prefix or caption, and drops tips that have none of the
 * needed text. The second finds tips with the same first character and lengthens the one-character
 * ones with a second.
 */
#include "toolkit/commandbars/keys/KeyboardTips.h"

#include <cctype>
#include <string>

namespace VNT {

namespace {

std::string upper(const char* text) {
    // Null becomes an empty string. The cast below matters because toupper is undefined for
    // negative char values.
    std::string s = text ? text : "";
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The character after the first "&" that is not part of "&&"; the first
// character without one.
char mnemonicOf(const std::string& caption) {
    // Skipping both halves of "&&" keeps a literal ampersand from counting: "R&&D &X" gives X.
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&')
            continue;
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        return caption[i + 1];
    }
    return caption.empty() ? '\0' : caption[0];
}

// The second character of a tip that shares its first: after a blank, else
// from the first position that is neither a leading "&" nor the first
// character, else the next digit of the counter.
char secondCharacter(const std::string& caption, char first, const std::string& used, int& counter) {
    // The start of a later word is preferred: "SAVE AS" with first S gives A.
    for (std::size_t i = 0; i + 1 < caption.size(); ++i)
        if (caption[i] == ' ' && caption[i + 1] != ' ' && used.find(caption[i + 1]) == std::string::npos)
            return caption[i + 1];
    std::size_t start = 0;
    while (start < caption.size() && ((start == 0 && caption[start] == '&') || caption[start] == first))
        ++start;
    for (std::size_t i = start; i < caption.size(); ++i)
        if (used.find(caption[i]) == std::string::npos)
            return caption[i];
    return std::to_string(counter++)[0];
}

}  // namespace

void STKCalcKeyboardTipTexts(std::vector<STKKeyboardTipText>& tips) {
    // Runs backwards so that erasing a tip does not shift those still to be visited.
    for (std::size_t n = tips.size(); n-- > 0;) {
        STKKeyboardTipText& tip = tips[n];
        if (!tip.explicitText.IsEmpty()) {
            tip.text = tip.explicitText;
            continue;
        }
        if (tip.caption.IsEmpty()) {
            tips.erase(tips.begin() + static_cast<std::ptrdiff_t>(n));
            continue;
        }
        const std::string caption = upper(tip.caption.GetString());
        // The upper-case caption is stored back because the second pass picks its characters from
        // it.
        tip.caption = caption.c_str();
        if (!tip.prefix.IsEmpty())
            tip.text = tip.prefix;
        else
            tip.text = std::string(1, mnemonicOf(caption)).c_str();
    }
    for (std::size_t i = 0; i < tips.size(); ++i) {
        const std::string own = tips[i].text.GetString();
        if (own.empty())
            continue;
        std::vector<std::size_t> set{i};
        for (std::size_t j = i + 1; j < tips.size(); ++j) {
            const std::string other = tips[j].text.GetString();
            if (!other.empty() && other[0] == own[0])
                set.push_back(j);
        }
        if (set.size() < 2)
            continue;
        // Starting with "&" and a blank keeps both from being picked as a second character.
        std::string used = "& ";
        for (std::size_t k : set) {
            const std::string t = tips[k].text.GetString();
            // Second characters already fixed by two-character tips are reserved before new ones
            // are given out.
            if (t.size() == 2)
                used += t[1];
        }
        int counter = 1;
        for (std::size_t k : set) {
            std::string t = tips[k].text.GetString();
            if (t.size() != 1)
                continue;
            const char second = secondCharacter(tips[k].caption.GetString(), t[0], used, counter);
            used += second;
            t += second;
            tips[k].text = t.c_str();
        }
    }
}

}  // namespace VNT
