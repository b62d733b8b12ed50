/*
 * Turns render settings, a card name and a video memory figure into decisions about shadows,
 * antialiasing and bevels. Card names are tested with a small wildcard matcher, and classify uses
 * it to pick the row of shadow thresholds. The functions keep no state between calls; the one side
 * effect is the message antialiasing prints for an unknown mode.
 */
#include "Rendering/settings/GraphicsCardPolicy.h"

#include "core/StandardOut.h"

#include <cctype>
#include <climits>
#include <cstddef>

namespace GraphicsCardPolicy {

namespace {

// The casts matter: tolower is undefined for a negative char other than EOF, which a non-ASCII
// byte can be.
bool sameLetter(char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

}  // namespace

bool matchesWildcard(const std::string& text, const std::string& pattern) {
    // Greedy match with one back-tracking point: the last '*' seen.
    std::size_t t = 0, p = 0, starP = std::string::npos, starT = 0;
    while (t < text.size()) {
        // A '*' in the pattern is excluded here, or a '*' in the text would use it up as an
        // ordinary letter.
        if (p < pattern.size() && (pattern[p] == '?' || (pattern[p] != '*' && sameLetter(pattern[p], text[t])))) {
            ++t;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            // The star first stands for nothing: the pattern moves on while the text stays.
            starP = p++;
            starT = t;
        } else if (starP != std::string::npos) {
            // On a mismatch the last star swallows one more character and matching restarts behind
            // it. For "*Intel*" and "Int Intel", the first try fails at the space, and later
            // retries reach the second word.
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // Only stars may remain once the text is used up, since they can match nothing. An empty
    // pattern thus matches only an empty text.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

CardClass classify(const std::string& cardName) {
    // The first match wins, so a name that fits both groups is Ati.
    for (const char* pattern : {"*XPRESS*", "*Radeon*", "*ALL-IN-WONDER*"})
        if (matchesWildcard(cardName, pattern))
            return CardClass::Ati;
    if (matchesWildcard(cardName, "*Intel*"))
        return CardClass::Intel;
    return CardClass::Default;
}

int comparableVideoMemory(std::int64_t bytes) {
    if (bytes > INT_MAX)
        return INT_MAX;
    if (bytes < INT_MIN)
        return INT_MIN;
    return static_cast<int>(bytes);
}

Shadows shadows(CRenderSettings::ShadowMode mode, CardClass card, int videoMemory, int currentLevel) {
    // A stored value that is no mode turns shadows off, as "Off" does.
    if (mode == CRenderSettings::ShadowMode::On)
        return {true, currentLevel};
    if (mode != CRenderSettings::ShadowMode::Automatic)
        return {false, currentLevel};
    struct Thresholds {
        int t0, t1, t2;
    };
    // Indexed by the CardClass value, so the rows must keep the enum's order.
    static const Thresholds byClass[] = {
        {100000000, 200000000, 400000000},   // Default
        {200000000, 400000000, 800000000},   // Ati
        {200000000, 800000000, 1600000000},  // Intel
    };
    const Thresholds& t = byClass[static_cast<int>(card)];
    // Each limit belongs to the higher step. With 536,870,912 bytes, Default gets level 2, Ati
    // level 1 and Intel level 0.
    if (videoMemory < t.t0)
        return {false, currentLevel};
    if (videoMemory < t.t1)
        return {true, 0};
    if (videoMemory < t.t2)
        return {true, 1};
    return {true, 2};
}

AntialiasingRequest antialiasing(CRenderSettings::AntialiasingMode mode, const std::string& cardName, int videoMemory) {
    switch (mode) {
    case CRenderSettings::AntialiasingMode::Automatic:
        // This list differs from classify's: a name matching only "*XPRESS*" goes on to the memory
        // test.
        for (const char* pattern : {"*Radeon*", "*ALL-IN-WONDER*", "*Intel*"})
            if (matchesWildcard(cardName, pattern))
                return AntialiasingRequest::Off;
        return videoMemory < 200000000 ? AntialiasingRequest::Off : AntialiasingRequest::Probe;
    case CRenderSettings::AntialiasingMode::On: return AntialiasingRequest::Probe;
    case CRenderSettings::AntialiasingMode::Off: return AntialiasingRequest::Off;
    }
    // Reached only by a value that is no enumerator.
    VNT::StandardOut::singleton()->print(VNT::MessageType::Info, "Unknown antialiasing mode");
    return AntialiasingRequest::Off;
}

bool bevels(CRenderSettings::BevelMode mode, int videoMemory, bool softwareVertexProcessing) {
    switch (mode) {
    case CRenderSettings::BevelMode::Automatic: return videoMemory >= 100000000 && !softwareVertexProcessing;
    case CRenderSettings::BevelMode::On: return true;
    case CRenderSettings::BevelMode::Off: break;
    }
    return false;
}

}  // namespace GraphicsCardPolicy
