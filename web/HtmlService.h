// Scriptable HTML windows. "HtmlService" (DHTMLWindowService) is a
// service of the data model that parents the windows; "HtmlWindow"
// (DHTMLWindow) is one window, whose functions steer its view (a
// CLuaHtmlView in a frame) on the user-interface thread. Script code runs
// on the script thread under the data-model lock and never touches a
// window: each function only checks its arguments and posts its work to
// the user-interface thread's marshaller, returning at once.
//
// Windows are made by the service's "CreateWindow" (security level 1): a
// new window parented to the service, whose frame and view are made on the
// user-interface thread, hidden, with a callback object of the game that
// runs page calls at identity 2, whatever made the window. A window whose
// tree no longer reaches its game closes its frame and drops its view.
#pragma once

#include "core/DescribedCreatable.h"
#include "core/Instance.h"
#include "core/Service.h"

#include <functional>
#include <memory>
#include <string>

namespace VNT {

class DHTMLWindow;
struct HtmlViewLink;
class CLuaHtmlView;
namespace Lua {
class FunctionRef;
}

extern const char sHtmlService[];
extern const char sHtmlWindow[];

// The identity a window's page calls run at.
constexpr int kHtmlPageIdentity = 2;

class DHTMLWindowService : public DescribedCreatable<DHTMLWindowService, Instance, sHtmlService>, public Service {
public:
    static void registerClass();

    DHTMLWindowService();

    bool askAddChild(const Instance* child) const override;

    // A new window of this service's game; its view follows on the
    // user-interface thread.
    std::shared_ptr<DHTMLWindow> createWindow();

    // The process-wide layout-override switch ("OverrideLockViewGamelayout"),
    // set once by the main frame: "Show" works only when it is on.
    static void setLayoutOverride(bool on);
    static bool getLayoutOverride();
};

class DHTMLWindow : public DescribedNonCreatable<DHTMLWindow, Instance, sHtmlWindow> {
public:
    static void registerClass();

    DHTMLWindow();
    ~DHTMLWindow() override;

    // Script side: each posts its work and returns.
    void navigate(const std::string& url);
    void setBody(const std::string& html);
    void setCallback(const Lua::FunctionRef& function);
    void resize(int x, int y);
    void show();
    void close();
    // Throws "The object to bind to must not be nil" or "Instance does not
    // have property %s" before posting anything.
    void bind(std::shared_ptr<Instance> object, const std::string& property, const std::string& htmlElementId);
    void unbind();

    // The view, under the view lock; null while none is attached.
    const std::shared_ptr<HtmlViewLink>& link() const { return link_; }

protected:
    void onAncestorChanged(const AncestorChanged& event) override;

private:
    friend class DHTMLWindowService;
    // Posts the work to run with the view on the user-interface thread,
    // holding the window until it has run; nothing runs without a view.
    void post(std::function<void(CLuaHtmlView& view)> work);
    void closeView();

    std::shared_ptr<HtmlViewLink> link_;
};

}  // namespace VNT
