/*
 * Checks the rules that turn a renderer name, a video memory size and a user setting into graphics
 * choices. A name is matched against wildcard patterns to give a card class, and the class
 * together with a memory size clipped to int decides automatic shadows. Antialiasing takes the
 * name itself instead of the class, so a card that counts as Ati for shadows can still be probed.
 * The functions are called with plain values; the shared object involved is the StandardOut
 * singleton, which gets a message when an antialiasing mode is unknown.
 */
#include "Rendering/settings/GraphicsCardPolicy.h"

#include "core/Notifier.h"
#include "core/StandardOut.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using namespace GraphicsCardPolicy;
using Mode = CRenderSettings::ShadowMode;
using AA = CRenderSettings::AntialiasingMode;
using Bevel = CRenderSettings::BevelMode;

// A star stands for a run of characters, possibly empty, and a question mark for exactly one. The
// pattern has to cover the whole text, so "a?" fails on "abc". For "*X*c" on "aXbXc" the stars can
// take "a" and "bX"; on "aXbXd" no split ends in c.
TEST(GraphicsCardPolicy, WildcardsIgnoreCase) {
    const struct {
        const char* text;
        const char* pattern;
        bool match;
    } cases[] = {
        {"ATI Radeon X1600", "*Radeon*", true},
        {"ati RADEON", "*radeon*", true},
        {"Radeon", "*Radeon*", true},
        {"Rad eon", "*Radeon*", false},
        {"", "*", true},
        {"", "*Intel*", false},
        {"Mobile Intel(R) 965", "*Intel*", true},
        {"abc", "a?c", true},
        {"abc", "a?", false},
        {"aXbXc", "*X*c", true},
        {"aXbXd", "*X*c", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.match, matchesWildcard(c.text, c.pattern)) << c.text << " " << c.pattern;
}

// Names that hit no pattern, among them the empty one and llvmpipe, fall back to Default instead
// of being reported as an error.
TEST(GraphicsCardPolicy, CardClasses) {
    const struct {
        const char* name;
        CardClass card;
    } cases[] = {
        {"ATI RADEON XPRESS 200 Series", CardClass::Ati},
        {"Radeon X300/X550", CardClass::Ati},
        {"ALL-IN-WONDER 9000", CardClass::Ati},
        {"Intel XPRESS chipset", CardClass::Ati},  // the first pattern wins
        {"Intel(R) HD Graphics", CardClass::Intel},
        {"NVIDIA GeForce 6600", CardClass::Default},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", CardClass::Default},
        {"", CardClass::Default},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.card, classify(c.name)) << c.name;
}

// Sizes arrive as 64-bit values but the thresholds are compared as int. Clipping to INT_MAX keeps
// large cards large: 8000000000 becomes 2147483647, still above the highest threshold tested here,
// 1600000000.
TEST(GraphicsCardPolicy, VideoMemorySaturatesForTheSignedCompare) {
    EXPECT_EQ(0, comparableVideoMemory(0));
    EXPECT_EQ(400000000, comparableVideoMemory(400000000));
    EXPECT_EQ(INT_MAX, comparableVideoMemory(INT_MAX));
    EXPECT_EQ(INT_MAX, comparableVideoMemory(4294967296LL + 100));  // would wrap to 100
    EXPECT_EQ(INT_MAX, comparableVideoMemory(5000000000LL));
    // The largest card of every class gets the top shadow level.
    for (CardClass card : {CardClass::Default, CardClass::Ati, CardClass::Intel}) {
        const Shadows s = shadows(Mode::Automatic, card, comparableVideoMemory(8000000000LL), 2);
        EXPECT_TRUE(s.enabled);
        EXPECT_EQ(2, s.level);
    }
}

// Thresholds are inclusive. For levels 0, 1 and 2 they are 100, 200 and 400 million bytes on
// Default, 200, 400 and 800 million on Ati, and 200, 800 and 1600 million on Intel. So 800000000
// bytes gives level 2 on Ati but level 1 on Intel.
TEST(GraphicsCardPolicy, AutomaticShadowsByClassThresholds) {
    const struct {
        CardClass card;
        int memory;
        bool enabled;
        int level;  // the current level is 7, kept when off
    } cases[] = {
        {CardClass::Default, 99999999, false, 7}, {CardClass::Default, 100000000, true, 0},
        {CardClass::Default, 199999999, true, 0}, {CardClass::Default, 200000000, true, 1},
        {CardClass::Default, 399999999, true, 1}, {CardClass::Default, 400000000, true, 2},
        {CardClass::Ati, 199999999, false, 7},    {CardClass::Ati, 200000000, true, 0},
        {CardClass::Ati, 400000000, true, 1},     {CardClass::Ati, 799999999, true, 1},
        {CardClass::Ati, 800000000, true, 2},     {CardClass::Intel, 200000000, true, 0},
        {CardClass::Intel, 799999999, true, 0},   {CardClass::Intel, 800000000, true, 1},
        {CardClass::Intel, 1599999999, true, 1},  {CardClass::Intel, 1600000000, true, 2},
        {CardClass::Default, 0, false, 7},        {CardClass::Default, -1, false, 7},
    };
    for (const auto& c : cases) {
        // Seven lies outside the automatic levels 0 to 2, so a 7 in the result can have come only
        // from the level passed in.
        const Shadows s = shadows(Mode::Automatic, c.card, c.memory, 7);
        EXPECT_EQ(c.enabled, s.enabled) << static_cast<int>(c.card) << " " << c.memory;
        EXPECT_EQ(c.level, s.level) << static_cast<int>(c.card) << " " << c.memory;
    }
    // Set modes ignore the card and the memory and keep the level.
    EXPECT_TRUE(shadows(Mode::On, CardClass::Default, 0, 1).enabled);
    EXPECT_EQ(1, shadows(Mode::On, CardClass::Default, 0, 1).level);
    // Off holds even at the largest memory value, and a value outside the enumeration, 9 here,
    // behaves like Off instead of falling into the automatic choice.
    EXPECT_FALSE(shadows(Mode::Off, CardClass::Default, INT_MAX, 1).enabled);
    EXPECT_FALSE(shadows(static_cast<Mode>(9), CardClass::Default, INT_MAX, 1).enabled);
}

// Records StandardOut messages while the object lives. The destructor unregisters, so the
// singleton keeps no pointer to a dead local, even when a failed ASSERT returns from the test
// early.
struct Messages : VNT::Listener<VNT::StandardOut, VNT::StandardOutMessage> {
    Messages() { VNT::StandardOut::singleton()->addListener(this); }
    ~Messages() { VNT::StandardOut::singleton()->removeListener(this); }
    // Stores a copy, so the message can be examined after the call that sent it has returned.
    void onEvent(VNT::StandardOut*, const VNT::StandardOutMessage& m) override { list.push_back(m); }
    std::vector<VNT::StandardOutMessage> list;
};

// Automatic needs both 200000000 bytes and a name free of the excluded patterns: a Radeon at
// INT_MAX is still Off. On skips both conditions, as the Radeon with 0 bytes shows, and yields
// Probe.
TEST(GraphicsCardPolicy, AntialiasingRequest) {
    const struct {
        AA mode;
        const char* card;
        int memory;
        AntialiasingRequest request;
    } cases[] = {
        {AA::Automatic, "NVIDIA GeForce", 199999999, AntialiasingRequest::Off},
        {AA::Automatic, "NVIDIA GeForce", 200000000, AntialiasingRequest::Probe},
        // The XPRESS pattern is not among the ones that turn it off.
        {AA::Automatic, "Chipset XPRESS 1100", 200000000, AntialiasingRequest::Probe},
        {AA::Automatic, "Chipset XPRESS 1100", 199999999, AntialiasingRequest::Off},
        {AA::Automatic, "ATI Radeon 9800", INT_MAX, AntialiasingRequest::Off},
        {AA::Automatic, "ALL-IN-WONDER", INT_MAX, AntialiasingRequest::Off},
        {AA::Automatic, "intel gma", INT_MAX, AntialiasingRequest::Off},
        {AA::On, "ATI Radeon 9800", 0, AntialiasingRequest::Probe},
        {AA::Off, "NVIDIA GeForce", INT_MAX, AntialiasingRequest::Off},
    };
    // Has to exist before the loop, so that a message caused by one of the listed modes would be
    // caught by the emptiness check after it.
    Messages messages;
    for (const auto& c : cases)
        EXPECT_EQ(c.request, antialiasing(c.mode, c.card, c.memory)) << c.card << " " << c.memory;
    EXPECT_TRUE(messages.list.empty());

    // The list was just checked to be empty, so entry 0 comes from this call. The mode alone leads
    // to Off here, since Automatic would accept this card and memory.
    EXPECT_EQ(AntialiasingRequest::Off, antialiasing(static_cast<AA>(5), "NVIDIA GeForce", INT_MAX));
    // A fatal check, because the next lines index the list and would read past its end if it were
    // empty.
    ASSERT_EQ(1u, messages.list.size());
    EXPECT_EQ(VNT::MessageType::Info, messages.list[0].type);
    EXPECT_EQ("Unknown antialiasing mode", messages.list[0].message);
}

// Automatic asks for 100000000 bytes and a renderer that is not software; a software one loses
// bevels even at INT_MAX. On overrides both conditions, and an unlisted mode counts as Off.
TEST(GraphicsCardPolicy, Bevels) {
    const struct {
        Bevel mode;
        int memory;
        bool software;
        bool on;
    } cases[] = {
        {Bevel::Automatic, 99999999, false, false}, {Bevel::Automatic, 100000000, false, true},
        {Bevel::Automatic, INT_MAX, true, false},   {Bevel::On, 0, true, true},
        {Bevel::Off, INT_MAX, false, false},        {static_cast<Bevel>(3), INT_MAX, false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.on, bevels(c.mode, c.memory, c.software)) << static_cast<int>(c.mode) << " " << c.memory;
}

}  // namespace
