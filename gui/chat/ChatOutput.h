// The latest chat lines over the 3D view: one line per message, the
// sender's name in its colour (by team when teams are in use) and the text
// beside it on a translucent band. Lines go after 60 seconds of Heartbeats
// or when newer lines push them out. Safe-chat codes become phrases; free
// text with a listed word is shown only to its sender, and free text is
// never shown to a player restricted to super-safe chat.
#pragma once

#include "core/Notifier.h"
#include "gui/items/GuiItem.h"
#include "network/players/ChatMessage.h"
#include "world/model/RunService.h"

#include "V3D/Color3.h"

#include <deque>
#include <set>
#include <string>

namespace VNT {

namespace Network {
class Players;
}

class ChatOutput : public GuiItem,
                   public Listener<RunService, Heartbeat>,
                   public Listener<Network::Players, Network::ChatMessage> {
public:
    struct Line {
        V3D::Color3 color;
        std::string name;
        std::string message;
        float expiry;
    };

    // Reads the word list of the asset folder.
    ChatOutput();
    ~ChatOutput() override;

    void onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) override;
    void onEvent(RunService* source, const Heartbeat& event) override;
    void onEvent(Network::Players* source, const Network::ChatMessage& event) override;
    void render2d(Adorn* adorn) override;

    // What onEvent does, with the sender as an instance.
    void onHeartbeat(float dt);
    void onChat(const std::string& text, Instance* sender);

    const std::deque<Line>& getLines() const { return lines; }
    float getClock() const { return clock; }
    void setWords(std::set<std::string> value) { words = std::move(value); }

private:
    void addLine(Instance* sender, const std::string& text);
    V3D::Color3 colorOf(Instance* sender) const;
    void stopListening();

    RunService* runService = nullptr;
    Network::Players* players = nullptr;
    std::set<std::string> words;
    std::deque<Line> lines;
    float clock = 0.0f;
};

}  // namespace VNT
