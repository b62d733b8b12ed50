// The chat bar of the studio's view: a pane window (control id 1002) under
// the game window whose one child, the chat prompt (control id 1003), fills
// it. The view makes the bar while its game can chat and takes it away when
// it no longer can; ChatBarWatch tells the view when to look again.
#pragma once

#include "core/Notifier.h"
#include "core/ServiceProvider.h"
#include "network/players/Players.h"
#include "platform/mfc/window/CWnd.h"

#include <memory>

namespace VNT {

class CChatPrompt;
class DataModel;

class CMultiPlayerPane : public win::CWnd {
public:
    static constexpr win::UINT kPaneId = 1002;
    static constexpr win::UINT kPromptId = 1003;

    CMultiPlayerPane();
    ~CMultiPlayerPane() override;

    // Makes the pane as a child of the parent and the prompt in it, bound to
    // the game and handing the focus back to gameWindow. False when any
    // window could not be made (the pane's own window is then gone too).
    win::BOOL Create(win::CWnd* parent, const std::shared_ptr<DataModel>& game, win::HWND gameWindow);

    // Null once the window is gone.
    CChatPrompt* prompt() const { return prompt_; }

protected:
    void OnSize(win::UINT type, int cx, int cy);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    CChatPrompt* prompt_ = nullptr;  // deleted with its window
};

// Whether the builder can chat in a game: it has a Players service and a
// network client (or is a game the program was started to play, `played`),
// and its local player is absent or not on super-safe chat. Under the
// game's lock.
bool chatBarWanted(DataModel& game, bool played = false);

// Posts `message` to a window whenever the answer of chatBarWanted may
// have changed: a "NetworkClient" or "Players" service comes or goes, or the
// local player's super-safe chat changes. Attach and detach under the
// game's lock; the events may come on any thread.
class ChatBarWatch : public Listener<ServiceProvider, ServiceAdded>,
                     public Listener<ServiceProvider, ServiceRemoving>,
                     public Listener<Network::Players, SuperSafeChanged> {
public:
    ChatBarWatch() = default;
    ~ChatBarWatch();
    ChatBarWatch(const ChatBarWatch&) = delete;
    ChatBarWatch& operator=(const ChatBarWatch&) = delete;

    // Starts watching the game (null: stops); services already there count
    // as added.
    void attach(DataModel* game, win::HWND window, win::UINT message);
    void detach();

    void onEvent(ServiceProvider* source, const ServiceAdded& event) override;
    void onEvent(ServiceProvider* source, const ServiceRemoving& event) override;
    void onEvent(Network::Players* source, const SuperSafeChanged& event) override;

private:
    void post() const;

    DataModel* game_ = nullptr;
    Network::Players* players_ = nullptr;
    win::HWND window_ = nullptr;
    win::UINT message_ = 0;
};

}  // namespace VNT
