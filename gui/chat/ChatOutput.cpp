/*
 * Collects chat messages as timed lines and draws them in a stack, oldest on top. While attached
 * to a service provider it listens to two sources: heartbeats advance the clock and drop expired
 * lines, and chat events pass through onChat, which decodes phrase codes and filters free text
 * before addLine stores the result. Registration follows the provider, and the pointers to both
 * services are kept so that the listeners can be removed again.
 */
#include "gui/chat/ChatOutput.h"

#include "core/ServiceProvider.h"
#include "gui/chat/ChatWordList.h"
#include "gui/chat/NameColor.h"
#include "gui/chat/SafeChatTree.h"
#include "network/players/Player.h"
#include "network/players/Players.h"
#include "world/interfaces/Adorn.h"
#include "world/model/GameSettings.h"
#include "world/services/Team.h"
#include "world/services/Teams.h"

#include <boost/lexical_cast.hpp>

#include <locale>

namespace VNT {

namespace {

// Measured on the clock that adds up heartbeat steps, so lines do not age while no heartbeats
// arrive.
constexpr float lineLife = 60.0f;

// Runs of separators count as one and empty tokens are not produced. The slash is a separator too,
// so "/sc 3,7" gives "sc", "3" and "7".
std::vector<std::string> splitTokens(const std::string& text) {
    static const char separators[] = " -_/,";
    std::vector<std::string> tokens;
    std::size_t start = text.find_first_not_of(separators);
    while (start != std::string::npos) {
        const std::size_t end = text.find_first_of(separators, start);
        tokens.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? end : text.find_first_not_of(separators, end);
    }
    return tokens;
}

std::string lowered(std::string text) {
    const std::locale locale;
    for (char& c : text)
        c = std::tolower(c, locale);
    return text;
}

}  // namespace

ChatOutput::ChatOutput() : words(ChatWordList::load()) {}

ChatOutput::~ChatOutput() { stopListening(); }

// Clears the pointers after removing the listeners, so a second call, such as the destructor's
// after a detach, does nothing.
void ChatOutput::stopListening() {
    if (runService)
        runService->Notifier<RunService, Heartbeat>::removeListener(this);
    if (players)
        players->Notifier<Network::Players, Network::ChatMessage>::removeListener(this);
    runService = nullptr;
    players = nullptr;
}

void ChatOutput::onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) {
    GuiItem::onServiceProviderChanged(oldProvider, newProvider);
    // The old registrations must go before the pointers are overwritten, or they could no longer
    // be removed. A null new provider leaves the object detached.
    stopListening();
    if (!newProvider)
        return;
    runService = newProvider->create<RunService>();
    players = newProvider->create<Network::Players>();
    if (runService)
        runService->Notifier<RunService, Heartbeat>::addListener(this);
    if (players)
        players->Notifier<Network::Players, Network::ChatMessage>::addListener(this);
}

void ChatOutput::onEvent(RunService*, const Heartbeat& event) { onHeartbeat(event.step); }

void ChatOutput::onEvent(Network::Players*, const Network::ChatMessage& event) {
    onChat(event.message, event.source.get());
}

void ChatOutput::onHeartbeat(float dt) {
    clock += dt;
    // Every line gets the same life, so the list is in order of expiry and checking the front is
    // enough. A line added at clock 10 goes once the clock is past 70.
    while (!lines.empty() && clock > lines.front().expiry)
        lines.pop_front();
}

void ChatOutput::onChat(const std::string& text, Instance* sender) {
    const int scrollLength = GameSettings::singleton()->chatScrollLength;
    // The cast keeps the comparison signed: a negative limit empties the list instead of turning
    // into a huge unsigned number.
    while (!lines.empty() && static_cast<long long>(lines.size()) > scrollLength)
        lines.pop_front();

    if (!text.empty() && text[0] == '/') {
        const std::vector<std::string> tokens = splitTokens(text);
        // The match ignores case, so "/SC 3" works as well. Codes return before the checks below,
        // so neither super safe chat nor the word filter applies to them.
        if (!tokens.empty() && lowered(tokens[0]) == "sc") {
            // A code from another machine is outside data: one that is not
            // a number shows as an unknown phrase instead of failing the
            // chat event.
            std::string phrase;
            try {
                phrase = SafeChatTree::instance().phrase(tokens);
            } catch (const boost::bad_lexical_cast&) {
            }
            addLine(sender, phrase);
            return;
        }
    }

    // Without a local player, free text is shown unfiltered. With one, super safe chat drops all
    // free text, the player's own included; otherwise the filter is applied to everyone's messages
    // but the player's own.
    Network::Player* local = players ? players->getLocalPlayerObject() : nullptr;
    if (local && players->isSuperSafeChat())
        return;
    if (!local || sender == local || !ChatWordList::isFiltered(words, text))
        addLine(sender, text);
}

V3D::Color3 ChatOutput::colorOf(Instance* sender) const {
    const std::string name = sender ? sender->getName() : std::string();
    ServiceProvider* provider = sender ? ServiceProvider::findServiceProvider(sender) : nullptr;
    Teams* teams = provider ? provider->find<Teams>() : nullptr;
    // Team colours count only once some player is on a team; until then the colour is derived from
    // the name. After that, neutral players and senders that are not players are white, and a team
    // colour that matches no team gives black.
    if (!teams || !teams->hasNonNeutralPlayer())
        return nameColor(name);
    auto* player = dynamic_cast<Network::Player*>(sender);
    if (!player || player->getNeutral())
        return V3D::Color3(1.0f, 1.0f, 1.0f);
    if (Team* team = teams->getTeamFromTeamColor(player->getTeamColor()))
        return team->getTeamColor().color3();
    return V3D::Color3(0.0f, 0.0f, 0.0f);
}

void ChatOutput::addLine(Instance* sender, const std::string& text) {
    // Colour and name are worked out on arrival, so a sender who changes team later keeps the old
    // colour on lines already shown.
    lines.push_back(Line{colorOf(sender), sender ? sender->getName() : std::string(), text, clock + lineLife});
}

void ChatOutput::render2d(Adorn* adorn) {
    if (lines.empty())
        return;
    const V3D::Rect2D rect = getRect();
    const float x0 = rect.x0;
    // The first line starts 12 higher for each line held, so the stack reaches upwards from the
    // item's top edge.
    float y = rect.y0 - 12.0f * static_cast<float>(lines.size());
    const V3D::Color4 band(0.6f, 0.6f, 0.6f, 0.6f);
    const V3D::Color4 clear(0.0f, 0.0f, 0.0f, 0.0f);
    for (const Line& line : lines) {
        const std::string label = line.name + "; ";
        const V3D::Vector2 labelBounds = adorn->get2dStringBounds(label, 12, Adorn::SPACING_PROPORTIONAL);
        const V3D::Vector2 messageBounds = adorn->get2dStringBounds(line.message, 12, Adorn::SPACING_PROPORTIONAL);
        // The message starts 4 after the label, but at least 20 from the left: a label 10 wide
        // gives 20, one 50 wide gives 54.
        const float column = std::max(labelBounds.x + 4.0f, 20.0f);
        // The band is drawn first so that both texts lie over it.
        adorn->rect2d(V3D::Rect2D(x0 - 2.0f, y + 1.0f, x0 + column + messageBounds.x + 2.0f, y + labelBounds.y - 1.0f),
                      band);
        adorn->drawFont2d(label, V3D::Vector2(x0, y), 12, V3D::Color4(line.color.r, line.color.g, line.color.b, 1.0f),
                          clear, Adorn::XALIGN_LEFT, Adorn::YALIGN_TOP, Adorn::SPACING_PROPORTIONAL);
        adorn->drawFont2d(line.message, V3D::Vector2(x0 + column, y), 12, V3D::Color4(1.0f, 1.0f, 1.0f, 1.0f), clear,
                          Adorn::XALIGN_LEFT, Adorn::YALIGN_TOP, Adorn::SPACING_PROPORTIONAL);
        y += 14.0f;
    }
}

}  // namespace VNT
