// The chat prompt: an edit view beside the game view that shows a hint while
// idle. The slash key in the game view moves the keyboard focus here (the
// hint clears); Enter sends the text as the local player and gives the focus
// back to the view, Escape abandons the text. Without a game that has a
// Players service the window is disabled.
#pragma once

#include "gui/chat/ChatSession.h"
#include "platform/mfc/controls/CEditView.h"

#include <memory>

namespace VNT {

class DataModel;

class CChatPrompt : public win::CEditView {
    DECLARE_DYNAMIC(CChatPrompt)
public:
    // The message the slash-key item posts: take the keyboard focus.
    static constexpr win::UINT takeFocusMessage = 1128;

    CChatPrompt();
    ~CChatPrompt() override;

    // Attaches to the game (null detaches) whose view gets the focus back.
    void setDataModel(const std::shared_ptr<DataModel>& game, win::HWND viewWindow);

    win::BOOL PreCreateWindow(win::CREATESTRUCT& cs) override;

protected:
    int OnCreate(win::LPCREATESTRUCT cs);
    void OnChar(win::UINT ch, win::UINT repeat, win::UINT flags);
    void OnSetFocus(win::CWnd* previous);
    win::LRESULT OnTakeFocus(win::WPARAM, win::LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    std::string text() const;
    void returnFocus();

    win::HWND view = nullptr;
    ChatSession session;
};

}  // namespace VNT
