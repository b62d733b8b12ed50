/*
 * Follows chat messages from the Players service into the lines that ChatOutput keeps and draws.
 * On the way a message may become a safe chat phrase, be dropped by the word list or by super safe
 * chat, and get a name colour from the name's hash or the player's team. Heartbeats advance the
 * clock that ends each line's life. The phrase tree is one shared instance, so tests that need
 * certain phrases install them first.
 */
#include "gui/chat/ChatOutput.h"

#include "gui/GuiAssets.h"
#include "gui/GuiTestSupport.h"
#include "gui/HudGame.h"
#include "gui/chat/NameColor.h"
#include "gui/chat/SafeChatTree.h"
#include "world/RecordingAdorn.h"
#include "world/gameplay/NameHash.h"
#include "world/model/GameSettings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace VNT;
using namespace VNT::test;

namespace {

// Indexes count from 0 at each level, so A is 0, B is 1 and C1 is "2 1". The tree stays installed
// after the test that called this.
void installExampleTree() {
    std::istringstream in("<phrases><utterance>A<utterance>A0</utterance></utterance>"
                          "<utterance>B</utterance>"
                          "<utterance>C<utterance>C0</utterance><utterance>C1</utterance></utterance></phrases>");
    SafeChatTree::instance().install(SafeChatTree::read(in));
}

// Adds a chat output to the HUD game, with "zork" as its only listed word so that the tests do not
// depend on a word list file.
struct ChatGame : HudGame {
    explicit ChatGame(bool withLocalPlayer = true) : HudGame(withLocalPlayer) {
        output = make<ChatOutput>();
        output->setWords({"zork"});
        output->setParent(game->getGuiRoot());
    }
    // Returns the message texts from oldest to newest, without names, colours or expiry times.
    std::vector<std::string> messages() const {
        std::vector<std::string> list;
        for (const auto& line : output->getLines())
            list.push_back(line.message);
        return list;
    }
    std::shared_ptr<ChatOutput> output;
};

V3D::Color3 rgb(int r, int g, int b) { return V3D::Color3(r / 255.0f, g / 255.0f, b / 255.0f); }

}  // namespace

TEST(ChatOutput, TheScrollLengthKeepsOneLineMore) {
    ChatGame chat;
    auto other = chat.addPlayer("Other");
    ASSERT_EQ(5, GameSettings::singleton()->chatScrollLength);
    // With a scroll length of 5, six lines stay: of the seven messages sent, only m1 is gone.
    for (int i = 1; i <= 7; ++i)
        chat.players->appendChat(Network::ChatMessage("m" + std::to_string(i), other));
    EXPECT_EQ((std::vector<std::string>{"m2", "m3", "m4", "m5", "m6", "m7"}), chat.messages());
}

TEST(ChatOutput, LinesLiveSixtySecondsOfHeartbeats) {
    ChatGame chat;
    auto other = chat.addPlayer("Other");
    // The clock is moved to 10 first, so the expiry of 70 shows that the sixty seconds count from
    // the line's arrival and not from zero.
    chat.output->onHeartbeat(10.0f);
    chat.players->appendChat(Network::ChatMessage("hello", other));
    EXPECT_FLOAT_EQ(70.0f, chat.output->getLines().front().expiry);
    chat.output->onHeartbeat(60.0f);
    EXPECT_EQ(1u, chat.output->getLines().size()) << "still shown at 70";
    // A line goes only once the clock has passed its expiry: at 70 it stays, at 70.01 it is
    // removed.
    chat.output->onHeartbeat(0.01f);
    EXPECT_TRUE(chat.output->getLines().empty());
    // The data model's RunService drives the clock.
    chat.game->getRunService()->Notifier<RunService, Heartbeat>::notify(Heartbeat{0.0f, 2.0f});
    // The second value of the heartbeat is the time step: 70.01 + 2 = 72.01.
    EXPECT_FLOAT_EQ(72.01f, chat.output->getClock());
}

TEST(ChatOutput, SafeChatCodesBecomePhrases) {
    installExampleTree();
    ChatGame chat;
    auto other = chat.addPlayer("Other");
    // The prefix is matched in any letter case, and space, underscore, comma and slash all
    // separate indexes. No index gives the root's text, while an index out of range or one that is
    // not a number gives an empty message. "/scx" is not the prefix, so that text stays as typed.
    struct Case {
        const char* text;
        const char* shown;
    } cases[] = {
        {"/sc 2_1", "C1"}, {"/SC 2_1", "C1"}, {"/sc 2 1", "C1"}, {"/sc,2/1", "C1"},    {"/sc 0", "A"},
        {"/sc", "ROOT"},   {"/sc 9", ""},     {"/sc x", ""},     {"/scx 2", "/scx 2"}, {"/hello", "/hello"},
    };
    // The two checks make sure the example tree is in place, since the expected phrases below
    // depend on it.
    ASSERT_EQ(3u, SafeChatTree::instance().getRoot()->children.size());
    ASSERT_EQ("A", SafeChatTree::instance().getRoot()->children[0]->text);
    for (const Case& c : cases) {
        chat.players->appendChat(Network::ChatMessage(c.text, other));
        // Only the newest line is compared, because the ten cases share one output and older lines
        // scroll away.
        ASSERT_FALSE(chat.output->getLines().empty()) << c.text;
        EXPECT_EQ(c.shown, chat.output->getLines().back().message) << c.text;
    }
    // A listed word after a slash that is not a code is free text and
    // filtered like any.
    ChatGame fresh;
    fresh.players->appendChat(Network::ChatMessage("/say zork", fresh.addPlayer("Other")));
    EXPECT_TRUE(fresh.messages().empty());
}

TEST(ChatOutput, ListedWordsAreHiddenFromOthersOnly) {
    // Matching ignores case and punctuation but needs a whole word, so "zorkless" passes. Without
    // a local player nothing is hidden, as the last case shows.
    struct Case {
        const char* text;
        bool fromMe;
        bool withLocalPlayer;
        bool shown;
    } cases[] = {
        {"what a ZORK!", false, true, false}, {"(Zork)", false, true, false},      {"what a ZORK!", true, true, true},
        {"zorkless", false, true, true},      {"what a zork", false, false, true},
    };
    // Each case gets its own game, so the list holds either this one message or nothing.
    for (const Case& c : cases) {
        ChatGame chat(c.withLocalPlayer);
        auto other = chat.addPlayer("Other");
        if (c.fromMe)
            chat.players->chat(c.text);
        else
            chat.players->appendChat(Network::ChatMessage(c.text, other));
        EXPECT_EQ(c.shown ? std::vector<std::string>{c.text} : std::vector<std::string>{}, chat.messages()) << c.text;
    }
}

TEST(ChatOutput, SuperSafeChatShowsOnlyPhrases) {
    installExampleTree();
    ChatGame chat;
    auto other = chat.addPlayer("Other");
    // The flag on the local player hides free text in both directions: the player's own words and
    // the other's "hello" are dropped, and only "/sc 1" remains, as the phrase B.
    chat.me->superSafeChat = true;
    chat.players->chat("my own words");
    chat.players->appendChat(Network::ChatMessage("hello", other));
    chat.players->appendChat(Network::ChatMessage("/sc 1", other));
    EXPECT_EQ((std::vector<std::string>{"B"}), chat.messages());
}

TEST(ChatOutput, NameColoursByHashOrByTeam) {
    {
        ChatGame chat;
        // A second player with the same name shows that without teams the colour depends on the
        // name alone and not on who speaks.
        auto twin = chat.addPlayer("Me");
        chat.players->chat("one");
        chat.players->appendChat(Network::ChatMessage("two", twin));
        ASSERT_EQ(2u, chat.output->getLines().size());
        EXPECT_EQ(nameColor("Me"), chat.output->getLines()[0].color);
        EXPECT_EQ(chat.output->getLines()[0].color, chat.output->getLines()[1].color);
    }
    ChatGame chat;
    auto red = chat.addTeam("Red", 21);
    auto blue = chat.addPlayer("Blue");
    auto lost = chat.addPlayer("Lost");
    auto neutral = chat.addPlayer("Neutral");
    // "Blue" is just a name: this player joins colour 21, the one team that exists. Lost takes
    // colour 23, which no team has, and is drawn black; the neutral player is drawn white.
    HudGame::join(*blue, 21);
    HudGame::join(*lost, 23);
    neutral->setNeutral(true);
    for (auto* p : {blue.get(), lost.get(), neutral.get()})
        chat.players->appendChat(Network::ChatMessage("hi", shared_from(p)));
    ASSERT_EQ(3u, chat.output->getLines().size());
    EXPECT_EQ(BrickColor(21).color3(), chat.output->getLines()[0].color);
    EXPECT_EQ(V3D::Color3(0.0f, 0.0f, 0.0f), chat.output->getLines()[1].color);
    EXPECT_EQ(V3D::Color3(1.0f, 1.0f, 1.0f), chat.output->getLines()[2].color);
}

TEST(ChatOutput, TheHashPicksFromEightColours) {
    // The empty name hashes to 0 and a single letter to its character code, 97 for 'a'. The exact
    // values matter because the hash chooses the colour.
    struct Case {
        const char* name;
        std::uint32_t hash;
    } cases[] = {{"", 0u}, {"a", 97u}, {"ab", 15167409u}};
    for (const Case& c : cases)
        EXPECT_EQ(c.hash, std::uint32_t(nameHash(c.name))) << c.name;
    EXPECT_EQ(rgb(42, 75, 215), nameColor("a"));  // 97 & 7 == 1
    // Long names wrap around and keep 31 bits.
    EXPECT_GE(nameHash(std::string(200, 'z')), 0);
}

TEST(ChatOutput, DrawsBandsLabelsAndMessages) {
    ChatGame chat;
    ScreenSize screen(800.0f, 600.0f);
    RecordingAdorn adorn;
    chat.output->render2d(&adorn);
    EXPECT_TRUE(adorn.rects.empty() && adorn.texts.empty()) << "nothing without lines";
    chat.players->chat("hi");
    chat.players->chat("there");
    chat.output->render2d(&adorn);
    // One band per line. The texts come in pairs, the label before its message, with the older
    // line first.
    ASSERT_EQ(2u, adorn.rects.size());
    ASSERT_EQ((std::vector<std::string>{"Me; ", "hi", "Me; ", "there"}), adorn.texts);
    // Label "Me; " is 4 x 6 wide at size 12 in the recording adorn: column 28.
    EXPECT_EQ(V3D::Rect2D(-2.0f, -24.0f + 1.0f, 28.0f + 12.0f + 2.0f, -24.0f + 17.0f), adorn.rects[0]);
    // Lines are 14 apart, and the newest is the lowest: "hi" is at -24 and "there" at -10.
    // Messages start at column 28 whatever their length, so they line up under each other.
    EXPECT_EQ(V3D::Vector2(0.0f, -24.0f), adorn.textPositions[0]);
    EXPECT_EQ(V3D::Vector2(28.0f, -24.0f), adorn.textPositions[1]);
    EXPECT_EQ(V3D::Vector2(0.0f, -10.0f), adorn.textPositions[2]);
    EXPECT_EQ(V3D::Color4(1.0f, 1.0f, 1.0f, 1.0f), adorn.textColors[1]);
    const V3D::Color3 c = nameColor("Me");
    EXPECT_EQ(V3D::Color4(c.r, c.g, c.b, 1.0f), adorn.textColors[0]);
    EXPECT_FLOAT_EQ(12.0f, adorn.textSize);
}

TEST(ChatOutput, ReadsTheWordListOfTheAssetFolder) {
    GuiAssets assets;
    std::filesystem::create_directories(assets.folder.path + "/Fonts");
    // The temporary stream closes at the end of this statement, so the word is on disk before the
    // output needs it.
    std::ofstream(assets.folder.path + "/Fonts/diogenes.fnt") << "Frob\n";
    // A plain HudGame is used because ChatGame sets its own words, which would hide whether the
    // file is read. "FROB." is then dropped although the file says "Frob", as case and punctuation
    // do not count.
    HudGame game;
    auto other = game.addPlayer("Other");
    auto output = make<ChatOutput>();
    output->setParent(game.game->getGuiRoot());
    game.players->appendChat(Network::ChatMessage("FROB.", other));
    game.players->appendChat(Network::ChatMessage("fine", other));
    ASSERT_EQ(1u, output->getLines().size());
    EXPECT_EQ("fine", output->getLines()[0].message);
}
