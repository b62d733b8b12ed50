/*
 * Script calls and window work meet here through a link object shared with the view: a call checks
 * its arguments, queues a closure on the user-interface marshaller and returns, and the closure
 * takes the link's lock before it looks at the view. The queue runs in order, so work posted after
 * createWindow finds the view that its closure made. Closing has one path, closeView, reached from
 * the destructor and from a change of ancestry; it marks the link closed at once and destroys the
 * frame later on the user-interface thread. Without a user-interface marshaller nothing is posted
 * and windows simply have no view.
 */
#include "web/HtmlService.h"

#include "core/reflection/ClassDescriptor.h"
#include "core/reflection/FunctionDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/reflection/SignalDescriptor.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/window/SystemTables.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "script/FunctionRef.h"
#include "web/LuaHtmlView.h"
#include "web/Marshaller.h"
#include "world/model/DataModel.h"

#include <atomic>
#include <stdexcept>

namespace VNT {

const char sHtmlService[] = "HtmlService";
const char sHtmlWindow[] = "HtmlWindow";

namespace {

// Atomic, so the setter and show() can run on different threads without sharing a lock.
std::atomic<bool> layoutOverride{false};

// The game whose tree holds the instance; null when it is in none.
std::shared_ptr<DataModel> gameOf(Instance* instance) {
    // A null instance gives null, and an instance without a parent is its own root, so a detached
    // window fails the cast below and yields null.
    Instance* root = instance;
    while (root && root->getParent())
        root = root->getParent();
    auto* game = dynamic_cast<DataModel*>(root);
    return game ? std::dynamic_pointer_cast<DataModel>(shared_from(game)) : nullptr;
}

// Centres the frame on its owner (on the screen without one), then shows it.
void centreAndShow(win::HWND frame) {
    // Both rectangles are in screen coordinates. A 400 by 300 frame whose owner is 1000 by 800 at
    // (100, 50) goes to x = 100 + (1000 - 400) / 2 = 400 and y = 50 + (800 - 300) / 2 = 300. The
    // size arguments are zero because SWP_NOSIZE makes the call ignore them.
    win::RECT outer{};
    win::GetWindowRect(frame, &outer);
    win::RECT area{0, 0, win::GetSystemMetrics(win::SM_CXSCREEN), win::GetSystemMetrics(win::SM_CYSCREEN)};
    const win::HWND owner = win::GetWindow(frame, win::GW_OWNER);
    if (owner)
        win::GetWindowRect(owner, &area);
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    win::SetWindowPos(frame, nullptr, area.left + (area.right - area.left - width) / 2,
                      area.top + (area.bottom - area.top - height) / 2, 0, 0, win::SWP_NOSIZE | win::SWP_NOZORDER);
    win::ShowWindow(frame, win::SW_SHOW);
}

// "SetCallback": its argument is a Lua function handle, taken from the
// caller's value as the script layer hands it over.
class SetCallbackFunction : public Reflection::FuncDesc<DHTMLWindow> {
public:
    SetCallbackFunction() : FuncDesc<DHTMLWindow>("SetCallback", 0) {
        signature.addArgument(Name::declare("function"), Reflection::Type::singleton<Lua::FunctionRef>());
        signature.resultType = &Reflection::Type::singleton<void>();
    }
    void execute(Reflection::DescribedBase* object, Arguments& arguments) const override {
        // Arguments are counted from 1 here, so this fetches the single argument the constructor
        // declared.
        Reflection::Value value;
        arguments.getArgument(1, value);
        cast(object)->setCallback(Lua::FunctionRef::fromValue(value));
    }
};

}  // namespace

void DHTMLWindowService::registerClass() {
    using namespace Reflection;
    classDescriptor();
    creator();
    // The lambda widens the result from DHTMLWindow to Instance, the type the declared signature
    // returns.
    function<DHTMLWindowService, std::shared_ptr<Instance>()>(
        [](DHTMLWindowService* s) -> std::shared_ptr<Instance> { return s->createWindow(); }, "CreateWindow", {}, 1);
}

DHTMLWindowService::DHTMLWindowService() { setName("WindowService"); }

// Only HTML windows may be children of the service; a null child fails the cast and is refused as
// well.
bool DHTMLWindowService::askAddChild(const Instance* child) const {
    return dynamic_cast<const DHTMLWindow*>(child) != nullptr;
}

void DHTMLWindowService::setLayoutOverride(bool on) { layoutOverride = on; }

bool DHTMLWindowService::getLayoutOverride() { return layoutOverride; }

std::shared_ptr<DHTMLWindow> DHTMLWindowService::createWindow() {
    std::shared_ptr<DHTMLWindow> window = Creatable<Instance>::createInstance<DHTMLWindow>();
    // Parenting comes before the post, so a window that leaves its game before the closure runs
    // has its link marked closed in time for the check there.
    window->setParent(this);
    const std::shared_ptr<DataModel> game = gameOf(this);
    Marshaller* ui = uiMarshaller();
    if (!ui)
        return window;  // no user interface: a window without a view
    // The closure holds the link and the game but not the window, so queued creation does not keep
    // a dropped window alive. Its destructor marks the link closed and the test below then makes
    // no view. The lock is taken again inside Create on the same thread, which is why it is
    // recursive.
    ui->post([link = window->link_, game] {
        std::lock_guard<std::recursive_mutex> guard(link->lock);
        if (!link->closed && !link->view)
            CLuaHtmlView::Create(game, kHtmlPageIdentity, link);
    });
    return window;
}

void DHTMLWindow::registerClass() {
    using namespace Reflection;
    classDescriptor();
    function<DHTMLWindow, void(std::string)>([](DHTMLWindow* w, std::string url) { w->navigate(url); }, "Navigate",
                                             {{"url", Value(std::string("about:blank"))}});
    function<DHTMLWindow, void(std::string)>([](DHTMLWindow* w, std::string html) { w->setBody(html); }, "SetBody",
                                             {{"html"}});
    keepForRun(new SetCallbackFunction);
    function<DHTMLWindow, void(int, int)>(&DHTMLWindow::resize, "Resize", {{"x"}, {"y"}});
    function<DHTMLWindow, void()>(&DHTMLWindow::show, "Show", {});
    function<DHTMLWindow, void()>(&DHTMLWindow::close, "Close", {});
    function<DHTMLWindow, void(std::shared_ptr<Instance>, std::string, std::string)>(
        [](DHTMLWindow* w, std::shared_ptr<Instance> object, std::string property, std::string id) {
            w->bind(std::move(object), property, id);
        },
        "Bind", {{"object"}, {"property"}, {"htmlElementId"}});
    function<DHTMLWindow, void()>(&DHTMLWindow::unbind, "Unbind", {});
    // Declared for scripts; nothing raises it.
    signal<DHTMLWindow, void(std::string)>("DocumentComplete", {"url"});
}

DHTMLWindow::DHTMLWindow() : link_(std::make_shared<HtmlViewLink>()) {}

// closeView captures the link and never the window, which matters here: shared ownership of an
// object can no longer be taken once its destructor runs.
DHTMLWindow::~DHTMLWindow() { closeView(); }

void DHTMLWindow::post(std::function<void(CLuaHtmlView& view)> work) {
    Marshaller* ui = uiMarshaller();
    if (!ui)
        return;
    // Taking shared ownership of this means post must not be reached from the destructor. The view
    // is tested when the work runs, not when it is posted, so work for a window whose frame has
    // gone in the meantime is dropped silently.
    ui->post([self = std::static_pointer_cast<DHTMLWindow>(shared_from(this)), work = std::move(work)] {
        std::lock_guard<std::recursive_mutex> guard(self->link_->lock);
        if (self->link_->view)
            work(*self->link_->view);
    });
}

void DHTMLWindow::navigate(const std::string& url) {
    // The address is captured by value, since the caller's string may be gone when the closure
    // runs.
    post([url](CLuaHtmlView& view) { view.navigateTo(url); });
}

void DHTMLWindow::setBody(const std::string& html) {
    post([html](CLuaHtmlView& view) { view.setBody(html); });
}

void DHTMLWindow::setCallback(const Lua::FunctionRef& function) {
    post([function](CLuaHtmlView& view) { view.setCallback(function); });
}

void DHTMLWindow::resize(int x, int y) {
    post([x, y](CLuaHtmlView& view) {
        // SWP_NOMOVE keeps the position, so the two zeros are ignored; x and y are the outer size,
        // borders and caption included.
        if (win::CFrameWnd* frame = view.frame())
            win::SetWindowPos(frame->GetSafeHwnd(), nullptr, 0, 0, x, y, win::SWP_NOMOVE | win::SWP_NOZORDER);
    });
}

void DHTMLWindow::show() {
    // The switch is read at the time of the call; turning it on later does not bring back an
    // earlier call.
    if (!DHTMLWindowService::getLayoutOverride())
        return;
    post([](CLuaHtmlView& view) {
        if (win::CFrameWnd* frame = view.frame())
            centreAndShow(frame->GetSafeHwnd());
    });
}

// Nothing is destroyed directly: with no parent the window has no game above it, and
// onAncestorChanged then closes the view.
void DHTMLWindow::close() { setParent(nullptr); }

void DHTMLWindow::bind(std::shared_ptr<Instance> object, const std::string& property,
                       const std::string& htmlElementId) {
    // The checks run on the caller's thread, so the script gets the exception. Thrown from the
    // posted closure, it would only be printed by the marshaller.
    if (!object)
        throw std::runtime_error("The object to bind to must not be nil");
    const Name& name = Name::lookup(property);
    const auto& properties = object->getDescriptor().properties;
    const auto found = properties.findDescriptor(name);
    if (found == properties.end())
        throw std::runtime_error("Instance does not have property " + property);
    const Reflection::PropertyDescriptor* descriptor = *found;
    // The closure shares ownership of the object but carries the descriptor as a plain pointer, so
    // the descriptor must outlive the queued work.
    post([object, descriptor, htmlElementId](CLuaHtmlView& view) { view.bind(object, descriptor, htmlElementId); });
}

void DHTMLWindow::unbind() {
    post([](CLuaHtmlView& view) { view.unbindAll(); });
}

void DHTMLWindow::onAncestorChanged(const AncestorChanged& event) {
    Instance::onAncestorChanged(event);
    // The tree is walked afresh, so a move from one parent to another inside a game keeps the
    // view.
    if (!gameOf(this))
        closeView();
}

void DHTMLWindow::closeView() {
    {
        std::lock_guard<std::recursive_mutex> guard(link_->lock);
        // Closing happens once: the destructor of a window closed earlier stops here and posts
        // nothing. The flag is never cleared, so putting the window back into a game does not give
        // it a new view.
        if (link_->closed)
            return;
        link_->closed = true;
    }
    Marshaller* ui = uiMarshaller();
    if (!ui)
        return;
    // DestroyWindow sends WM_DESTROY on this same thread, and the view's detach then takes the
    // same lock again and drops its own reference to the link. The captured copy keeps the locked
    // mutex alive until the guard lets go. A frame closed earlier has left the view null, and
    // nothing happens.
    ui->post([link = link_] {
        std::lock_guard<std::recursive_mutex> guard(link->lock);
        if (link->view)
            if (win::CFrameWnd* frame = link->view->frame())
                frame->DestroyWindow();
    });
}

}  // namespace VNT
