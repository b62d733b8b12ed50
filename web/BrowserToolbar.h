// The browser views' toolbar (147): Back, Forward, Stop, Refresh, Home, the
// address box and Go, a stand-alone tool bar across the top of the view.
// The view is the bar's site: it gets the bar's commands, enables them
// and makes the address box when the bar asks for it.
#pragma once

#include "platform/mfc/window/CWnd.h"

#include <deque>
#include <string>

namespace VNT {

class CSTKControlComboBox;
class CSTKToolBar;

constexpr win::UINT kBrowserToolbar = 147;
constexpr win::UINT kBrowserToolbarWindowId = 0xE800;
constexpr win::UINT kBrowserBack = 32954;
constexpr win::UINT kBrowserForward = 32953;
constexpr win::UINT kBrowserStop = 32955;
constexpr win::UINT kBrowserRefresh = 32956;
constexpr win::UINT kBrowserHome = 32957;
constexpr win::UINT kBrowserAddress = 32969;
constexpr win::UINT kBrowserGo = 32970;

class CBrowserToolbar {
public:
    CBrowserToolbar() = default;
    ~CBrowserToolbar();
    CBrowserToolbar(const CBrowserToolbar&) = delete;
    CBrowserToolbar& operator=(const CBrowserToolbar&) = delete;

    // Makes the bar as a child of the view (its site) and loads its
    // buttons. False when the window cannot be made.
    bool create(win::CWnd* view);
    // Moves the bar across the top at the width; its height.
    int layout(int width);
    // The bar's request for a control (the site message): a new address
    // box for its id, handed to the bar; null for the others.
    CSTKControlComboBox* makeControl(int id);

    CSTKToolBar* bar() const { return bar_; }
    CSTKControlComboBox* addressBox() const { return address_; }
    // The address box's text; empty when it shows only its hint.
    std::string addressText() const;
    void setAddressText(const std::string& text);
    // The box's list, newest first: the text joins the top unless the list
    // holds it already; past 10 the oldest goes.
    void remember(const std::string& text);
    std::deque<std::string> addressList() const;
    // Selects the whole edit text (after Go).
    void selectAddress();
    void invalidate();

private:
    CSTKToolBar* bar_ = nullptr;
    CSTKControlComboBox* address_ = nullptr;
};

}  // namespace VNT
