// The page side of window.external: answers a page's bridge calls from the
// program's automation objects. The view's external object is handle 0;
// every object a call returns gets the next handle, valid for this page
// until it navigates away. Before anything runs, the page's current
// address must pass the trust policy (the objects handed to pages have no
// hosting site here, so the page's address is checked on every call: a page
// that navigated to another site has lost its access). Objects that take a
// site get the page as theirs and are asked to be safe for untrusted
// callers before the page receives them, so their own checks see the page.
#pragma once

#include "platform/com/Dispatch.h"
#include "platform/web/BridgeMessage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace VNT {

// Objects handed to one page, at most this many.
constexpr std::size_t kBrowserExternalHandlesMax = 1024;

class CBrowserExternalBridge {
public:
    CBrowserExternalBridge() = default;
    ~CBrowserExternalBridge();
    CBrowserExternalBridge(const CBrowserExternalBridge&) = delete;
    CBrowserExternalBridge& operator=(const CBrowserExternalBridge&) = delete;

    // The external object (one reference taken); null: the page has none.
    void setExternal(win::IDispatch* external);
    win::IDispatch* external() const { return root_; }
    // The object of a handle this page holds (0: the external object);
    // null for any other.
    win::IDispatch* object(std::uint32_t handle) const {
        return handle == 0 ? root_ : handle <= handles_.size() ? handles_[handle - 1] : nullptr;
    }
    // Forgets every object handed out (a new page starts).
    void newPage();

    // Runs one call for the page at pageUri. On success *result holds the
    // answer; otherwise *error says why.
    bool call(const web::BridgeCall& call, const std::string& pageUri, web::BridgeValue* result, std::string* error);

private:
    bool answerValue(const win::VARIANT& answer, const std::string& member, int depth, web::BridgeValue* result,
                     std::string* error);

    // Makes the page the object's site (objects that take one) and asks it
    // to be safe for untrusted callers; false when it refuses.
    bool hostOnPage(win::IDispatch* object);

    std::vector<win::IDispatch*> handles_;  // handle N is handles_[N - 1]
    win::IDispatch* root_ = nullptr;
    // The page the current call comes from; null for the program's own
    // pages, which script objects as the program itself does.
    class PageSite* site_ = nullptr;
};

}  // namespace VNT
