/*
 * Builds the chat bar's window around its prompt, decides whether a game should have a chat bar,
 * and signals when that decision may have changed. The pane holds a plain pointer to the prompt
 * from the end of a successful creation until its own destruction. ChatBarWatch listens to the
 * game's services and, through them, to the Players service; an event that matters ends in a
 * posted message, so the window asks chatBarWanted later, outside the event.
 */
#include "studio/frame/MultiPlayerPane.h"

#include "gui/prompt/CChatPrompt.h"
#include "platform/mfc/window/AfxMessages.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "world/model/DataModel.h"

namespace VNT {

using win::UINT;

BEGIN_MESSAGE_MAP(CMultiPlayerPane, CWnd)
    ON_WM_SIZE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CMultiPlayerPane::CMultiPlayerPane() = default;

CMultiPlayerPane::~CMultiPlayerPane() {
    if (m_hWnd)
        DestroyWindow();
}

win::BOOL CMultiPlayerPane::Create(win::CWnd* parent, const std::shared_ptr<DataModel>& game, win::HWND gameWindow) {
    const win::RECT empty{0, 0, 0, 0};
    if (!CWnd::Create(nullptr, "", win::WS_CHILD | win::WS_VISIBLE, empty, parent, kPaneId))
        return win::FALSE;
    auto* made = new CChatPrompt;
    if (!made->Create(nullptr, nullptr, win::WS_CHILD | win::WS_VISIBLE, empty, this, kPromptId)) {
        // Not touched again: a view whose window was made and then
        // destroyed has deleted itself.
        DestroyWindow();
        return win::FALSE;
    }
    // Stored only once the prompt has its window, so the OnDestroy set off by the failure path
    // above finds null here and leaves the prompt alone.
    prompt_ = made;
    prompt_->setDataModel(game, gameWindow);
    // Sent by hand because no document frame creates this view; it comes after setDataModel so
    // that the prompt already has its game.
    prompt_->SendMessage(win::WM_INITIALUPDATE, 0, 0);
    win::RECT client{};
    // A WM_SIZE that came while prompt_ was null moved nothing, so the first fit is made here.
    GetClientRect(&client);
    prompt_->MoveWindow(client);
    return win::TRUE;
}

void CMultiPlayerPane::OnSize(win::UINT type, int cx, int cy) {
    // A minimized window reports 0 by 0, which would collapse the prompt.
    if (type != win::SIZE_MINIMIZED && prompt_ && prompt_->m_hWnd)
        prompt_->MoveWindow(0, 0, cx, cy);
}

void CMultiPlayerPane::OnDestroy() {
    // A parent gets WM_DESTROY before its children are destroyed, so the prompt can still be told
    // to let go of the game.
    if (prompt_ && prompt_->m_hWnd)
        prompt_->setDataModel(nullptr, nullptr);
    prompt_ = nullptr;
    Default();
}

bool chatBarWanted(DataModel& game, bool played) {
    Network::Players* players = Network::Players::find(&game);
    return players && (played || Network::Players::clientIsPresent(&game)) && !players->isSuperSafeChat();
}

ChatBarWatch::~ChatBarWatch() { detach(); }

void ChatBarWatch::attach(DataModel* game, win::HWND window, win::UINT message) {
    detach();
    if (!game)
        return;
    // These are set before listening, because adding the ServiceAdded listener calls onEvent at
    // once and that may post.
    game_ = game;
    window_ = window;
    message_ = message;
    game_->Notifier<ServiceProvider, ServiceRemoving>::addListener(this);
    // Greets with the services already there.
    game_->Notifier<ServiceProvider, ServiceAdded>::addListener(this);
}

void ChatBarWatch::detach() {
    if (players_)
        players_->Notifier<Network::Players, SuperSafeChanged>::removeListener(this);
    players_ = nullptr;
    if (game_) {
        game_->Notifier<ServiceProvider, ServiceAdded>::removeListener(this);
        game_->Notifier<ServiceProvider, ServiceRemoving>::removeListener(this);
    }
    game_ = nullptr;
    window_ = nullptr;
}

void ChatBarWatch::post() const {
    if (window_)
        win::PostMessage(window_, message_, 0, 0);
}

void ChatBarWatch::onEvent(ServiceProvider*, const ServiceAdded& event) {
    if (!event.service)
        return;
    const std::string& name = event.service->getClassName().toString();
    if (auto* players = dynamic_cast<Network::Players*>(event.service.get())) {
        // Hearing of the same Players again must not add the listener twice.
        if (players_ != players) {
            if (players_)
                players_->Notifier<Network::Players, SuperSafeChanged>::removeListener(this);
            players_ = players;
            players_->Notifier<Network::Players, SuperSafeChanged>::addListener(this);
        }
        post();
    } else if (name == "NetworkClient") {
        post();
    }
}

void ChatBarWatch::onEvent(ServiceProvider*, const ServiceRemoving& event) {
    if (!event.service)
        return;
    if (event.service.get() == players_) {
        players_->Notifier<Network::Players, SuperSafeChanged>::removeListener(this);
        // Cleared now, or a later detach would call into a service that has left the game.
        players_ = nullptr;
        post();
    } else if (event.service->getClassName().toString() == "NetworkClient") {
        post();
    }
}

void ChatBarWatch::onEvent(Network::Players*, const SuperSafeChanged&) { post(); }

}  // namespace VNT
