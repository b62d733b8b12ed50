// What the chat prompt window does with a game, apart from the window: it
// places the slash-key item in the game's first GUI root and sends typed
// lines through the Players service, each under the game's lock. Moving to
// another game detaches the item from the old one under the old game's
// lock, while the session still holds that game.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace VNT {

class ChatEnter;
class DataModel;
namespace Network {
class Players;
}

class ChatSession {
public:
    // The text the idle prompt shows.
    static const char hint[];

    // wakePrompt runs inside the game's input dispatch when the slash key
    // goes down; the window posts itself a message there.
    explicit ChatSession(std::function<void()> wakePrompt);
    ~ChatSession();
    ChatSession(const ChatSession&) = delete;
    ChatSession& operator=(const ChatSession&) = delete;

    // Attaches to the game (empty detaches): the old game's item leaves its
    // GUI under the old game's lock; the new game gets its Players service
    // (made when missing) and a fresh item, under its lock.
    void setDataModel(const std::shared_ptr<DataModel>& game);
    // Whether the prompt is usable: a game with a Players service.
    bool canSend() const { return players != nullptr; }
    // Sends the line as the local player. False, with nothing sent, for an
    // empty line, without a game, without a local player, or when the
    // Players service refuses it; the window then keeps the text.
    bool send(const std::string& text);

    ChatEnter* getChatEnter() const { return chatEnter.get(); }

private:
    std::function<void()> wakePrompt;
    std::shared_ptr<DataModel> dataModel;
    Network::Players* players = nullptr;
    std::shared_ptr<ChatEnter> chatEnter;
};

}  // namespace VNT
