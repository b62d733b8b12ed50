/*
 * Keeps one slash-key item in the GUI of the current game and passes typed lines to its Players
 * service. setDataModel undoes the old attachment before it makes the new one, and send works on
 * what that left behind, so a null players pointer means there is nothing to send to.
 */
#include "gui/chat/ChatSession.h"

#include "core/Creatable.h"
#include "gui/chat/ChatEnter.h"
#include "network/players/Players.h"
#include "world/model/DataModel.h"

#include <exception>

namespace VNT {

const char ChatSession::hint[] = "To chat click here or press the \"/\" key";

ChatSession::ChatSession(std::function<void()> wakePrompt) : wakePrompt(std::move(wakePrompt)) {}

ChatSession::~ChatSession() {
    // An exception leaving a destructor would end the program, so errors from detaching stop here.
    try {
        setDataModel(nullptr);
    } catch (const std::exception&) {
    }
}

void ChatSession::setDataModel(const std::shared_ptr<DataModel>& game) {
    // The old game stays held until its item is gone, and its lock covers
    // the detaching.
    const std::shared_ptr<DataModel> old = dataModel;
    if (chatEnter) {
        DataModel::Lock lock(old);
        // The callback goes first, so an item still held elsewhere can no longer wake the window.
        chatEnter->wakePrompt = nullptr;
        chatEnter->setParent(nullptr);
        chatEnter.reset();
    }
    dataModel = game;
    players = nullptr;
    if (!game)
        return;
    DataModel::Lock lock(game);
    players = game->ServiceProvider::create<Network::Players>();
    Instance* root = game->getGuiRootOverlay() ? game->getGuiRootOverlay() : game->getGuiRoot();
    // Without a GUI root there is no item, yet players is set and send can still work.
    if (!root)
        return;
    chatEnter = Creatable<Instance>::createInstance<ChatEnter>();
    chatEnter->wakePrompt = wakePrompt;
    chatEnter->setParent(root);
}

bool ChatSession::send(const std::string& text) {
    if (!players || text.empty())
        return false;
    DataModel::Lock lock(dataModel);
    if (!players->getLocalPlayerObject())
        return false;
    try {
        players->chat(text);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

}  // namespace VNT
