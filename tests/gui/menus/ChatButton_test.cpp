/*
 * Checks when the chat button can be seen and used. Each case builds a fresh game, adds the
 * network service and the local player it calls for, and then puts a button under the GUI root.
 * Visibility, input and drawing must agree: a hidden button neither takes the press nor paints.
 */
#include "gui/menus/ChatButton.h"

#include "core/Name.h"
#include "core/Security.h"
#include "gui/GuiAssets.h"
#include "gui/GuiTestSupport.h"
#include "gui/TextureAdorn.h"
#include "network/players/Players.h"
#include "world/model/DataModel.h"

#include <gtest/gtest.h>

using namespace VNT;
using namespace VNT::test;

TEST(ChatButton, ShownOnlyToANetworkClientsLocalPlayer) {
    struct Case {
        const char* name;
        const char* networkService;  // null: solo
        bool localPlayer;
        bool visible;
    } cases[] = {
        {"solo game", nullptr, true, false},
        {"server", "NetworkServer", false, false},
        {"client with a local player", "NetworkClient", true, true},
        {"client without one", "NetworkClient", false, false},
    };
    GuiAssets assets;
    assets.image("Chat", 32, 32);
    for (const Case& c : cases) {
        auto game = DataModel::create(false);
        {
            DataModel::Lock lock(game);
            // A solo game is one where neither network service has been created, so the null name
            // skips this step.
            if (c.networkService)
                game->getService(c.networkService);
            auto* players = game->ServiceProvider::create<Network::Players>();
            if (c.localPlayer) {
                // The identity is impersonated just for creating the player; the button is made
                // and tested after this block has ended.
                Security::Impersonator identity(6);
                players->createLocalPlayer(1);
            }
            TextureAdorn adorn;
            auto button = make<ChatButton>(&adorn, "Chat");
            button->setParent(game->getGuiRoot());
            EXPECT_EQ(button->isVisible(), c.visible) << c.name;
            EXPECT_EQ(button->handleInput(mouse(UserInputEvent::LEFT_BUTTON_DOWN, 0, 0)).code, c.visible ? 1 : 0)
                << c.name;
            button->render2d(&adorn);
            EXPECT_EQ(adorn.rects.empty(), !c.visible) << c.name;
        }
        DataModel::close(game, false);
    }
}
