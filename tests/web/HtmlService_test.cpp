/*
 * Drives script-made HTML windows from both ends: Lua run in a game creates and changes them, and
 * the test looks at the tree object, its view and its frame. A script call changes the tree at
 * once, but work on the view and frame is posted to the user-interface thread, here the test's
 * own. Each test therefore calls runPostedWork() between a script call and a check on the frame.
 * The window object and its view meet in a link guarded by a lock.
 */
#include "web/HtmlService.h"

#include "core/Creatable.h"
#include "core/Name.h"
#include "core/reflection/ClassDescriptor.h"
#include "core/reflection/FunctionDescriptor.h"
#include "core/Security.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "documentgame/CWorkspace.h"
#include "web/LuaHtmlView.h"
#include "web/Marshaller.h"
#include "world/model/DataModel.h"

#include "support/PrintedErrors.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace VNT {
namespace {

// Runs until the queue is empty, so work posted by other posted work is done too.
void runPostedWork() {
    win::MSG msg{};
    while (win::PeekMessage(&msg, nullptr, 0, 0, win::PM_REMOVE))
        win::DispatchMessage(&msg);
}

// A game whose scripts make HTML windows; ExecScript runs at identity 4.
class HtmlWindows : public testing::Test {
protected:
    // Directs posted view work to this thread's queue, then clears what an earlier test may have
    // left in it.
    HtmlWindows() {
        setUiMarshaller(Marshaller::forCurrentThread());
        runPostedWork();
    }
    // Runs before the game member is destroyed, so work still queued finds the game in place.
    ~HtmlWindows() override { runPostedWork(); }

    std::vector<Reflection::Value> run(const std::string& source) {
        std::vector<Reflection::Value> results;
        const win::HRESULT hr = game.ExecScript(source, {}, &results);
        EXPECT_EQ(hr, win::S_OK) << source;
        return results;
    }
    // Gives null when the value holds no object or holds one of another class.
    std::shared_ptr<DHTMLWindow> window(const Reflection::Value& value) {
        const auto* held = value.tryGet<std::shared_ptr<Reflection::DescribedBase>>();
        return held ? std::dynamic_pointer_cast<DHTMLWindow>(*held) : nullptr;
    }
    // The new window stays a child of the service, so later scripts reach it again as
    // GetChildren()[1], Lua's first index. No posted work has run yet, so it comes back without a
    // view.
    std::shared_ptr<DHTMLWindow> made() {
        std::vector<Reflection::Value> results = run("return game:GetService('HtmlService'):CreateWindow()");
        return results.empty() ? nullptr : window(results[0]);
    }
    // The lock covers only the reading of the pointer. Callers use the result before they run more
    // posted work, since that work may remove the view.
    CLuaHtmlView* viewOf(const std::shared_ptr<DHTMLWindow>& w) {
        std::lock_guard<std::recursive_mutex> guard(w->link()->lock);
        return w->link()->view;
    }

    CWorkspace game{false};
};

TEST_F(HtmlWindows, TheServiceParentsOnlyWindowsAndNamesItself) {
    std::shared_ptr<Instance> service = Creatable<Instance>::create(&Name::lookup("HtmlService"));
    ASSERT_NE(service, nullptr);
    // The instance name differs from the class name, "HtmlService", by which scripts look the
    // service up.
    EXPECT_EQ(service->getName(), "WindowService");
    std::shared_ptr<Instance> part = Creatable<Instance>::create(&Name::lookup("Part"));
    EXPECT_FALSE(service->askAddChild(part.get()));
    // The typed creator works for windows even though creation by class name gives null, so
    // scripts have to go through the service.
    EXPECT_TRUE(service->askAddChild(Creatable<Instance>::createInstance<DHTMLWindow>().get()));
    EXPECT_EQ(Creatable<Instance>::create(&Name::lookup("HtmlWindow")), nullptr) << "no creator by name";
}

TEST_F(HtmlWindows, AScriptMakesAWindowWhoseViewFollowsOnTheInterfaceThread) {
    std::shared_ptr<DHTMLWindow> w = made();
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->getParent(), nullptr);
    EXPECT_EQ(w->getParent()->getClassName().toString(), "HtmlService");
    EXPECT_EQ(viewOf(w), nullptr) << "the view is made on the user-interface thread";
    runPostedWork();
    CLuaHtmlView* view = viewOf(w);
    ASSERT_NE(view, nullptr);
    // The bare handle is kept because the view is gone after Close; IsWindow() can still be asked
    // about the handle then.
    const win::HWND frame = view->frame()->GetSafeHwnd();
    EXPECT_FALSE(win::IsWindowVisible(frame)) << "hidden until Show";

    // Resize keeps the frame where it was.
    win::RECT before{};
    win::GetWindowRect(frame, &before);
    run("local w = game:GetService('HtmlService'):GetChildren()[1] w:Resize(300, 200)");
    runPostedWork();
    win::RECT after{};
    win::GetWindowRect(frame, &after);
    // GetWindowRect() measures the outer frame in screen coordinates, so 300 by 200 is the size
    // with borders, not that of the page area.
    EXPECT_EQ(after.right - after.left, 300);
    EXPECT_EQ(after.bottom - after.top, 200);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);

    // Close takes the window out of the tree and its frame away; twice is fine.
    run("local w = game:GetService('HtmlService'):GetChildren()[1] w:Close() w:Close()");
    // The window leaves the tree during the script call, before any posted work runs; the frame
    // goes only with the posted work below.
    EXPECT_EQ(w->getParent(), nullptr);
    runPostedWork();
    EXPECT_FALSE(win::IsWindow(frame));
    EXPECT_EQ(viewOf(w), nullptr);
}

TEST_F(HtmlWindows, ClosingTheGameClosesItsWindows) {
    std::shared_ptr<DHTMLWindow> w = made();
    runPostedWork();
    ASSERT_NE(viewOf(w), nullptr);
    const win::HWND frame = viewOf(w)->frame()->GetSafeHwnd();
    // The test still holds the window object, so its link can be read after the game has closed
    // and must then show no view.
    game.closeGame();
    runPostedWork();
    EXPECT_FALSE(win::IsWindow(frame));
    EXPECT_EQ(viewOf(w), nullptr);
}

TEST_F(HtmlWindows, OnlyIdentitiesOfLevelOneMakeWindows) {
    // Reports every argument as absent, which suits a function that needs none and lets the test
    // call the descriptor without Lua.
    struct NoArguments : Reflection::FunctionDescriptor::Arguments {
        bool getArgument(int, Reflection::Value&) override { return false; }
    };
    std::shared_ptr<Instance> service = Creatable<Instance>::create(&Name::lookup("HtmlService"));
    const auto& functions = DHTMLWindowService::classDescriptor().functions;
    const auto found = functions.findDescriptor("CreateWindow");
    ASSERT_NE(found, functions.end());
    EXPECT_EQ((*found)->security, 1);
    {
        // A place's scripts (identity 2) are refused.
        Security::Impersonator place(2);
        NoArguments arguments;
        EXPECT_THROW((*found)->call(service.get(), arguments), std::runtime_error);
        // The child list may be null as long as nothing was added, so null and empty both count as
        // no window made.
        EXPECT_TRUE(!service->getChildren() || service->getChildren()->empty());
    }
    // The block above has ended, so identity 2 is already dropped when identity 4 is taken on.
    Security::Impersonator studio(4);
    NoArguments arguments;
    (*found)->call(service.get(), arguments);
    ASSERT_TRUE(service->getChildren());
    EXPECT_EQ(service->getChildren()->size(), 1u);
}

// No posted work is run, so the window has no view yet, and the errors must come from the call
// itself. pcall turns the raised error into the returned text. That text is searched rather than
// compared, because Lua may put a script position in front of the message.
TEST_F(HtmlWindows, BindChecksItsArgumentsAtOnce) {
    made();
    struct Case {
        const char* call;
        const char* error;
    } cases[] = {
        {"w:Bind(nil, 'Transparency', 'speed')", "The object to bind to must not be nil"},
        {"w:Bind(workspace, 'NoSuchProperty', 'speed')", "Instance does not have property NoSuchProperty"},
    };
    for (const Case& c : cases) {
        std::vector<Reflection::Value> results =
            run("local w = game:GetService('HtmlService'):GetChildren()[1] local ok, e = pcall(function() " +
                std::string(c.call) + " end) return e");
        ASSERT_EQ(results.size(), 1u) << c.call;
        EXPECT_NE(results[0].read<std::string>().find(c.error), std::string::npos) << results[0].read<std::string>();
    }
}

TEST_F(HtmlWindows, ShowNeedsTheLayoutOverrideAndPostedWorkWithoutAViewDoesNothing) {
    std::shared_ptr<DHTMLWindow> w = made();
    runPostedWork();
    const win::HWND frame = viewOf(w)->frame()->GetSafeHwnd();
    // The override is shared by all windows and outlasts the test, so it is turned off again once
    // the visible case is checked. With it off, show() leaves the frame hidden without an error.
    DHTMLWindowService::setLayoutOverride(false);
    w->show();
    runPostedWork();
    EXPECT_FALSE(win::IsWindowVisible(frame));
    DHTMLWindowService::setLayoutOverride(true);
    w->show();
    runPostedWork();
    EXPECT_TRUE(win::IsWindowVisible(frame));
    DHTMLWindowService::setLayoutOverride(false);

    // A window that never had a view: every member is quiet.
    std::shared_ptr<DHTMLWindow> bare = Creatable<Instance>::createInstance<DHTMLWindow>();
    testing_support::PrintedErrors errors;
    bare->navigate("about:blank");
    bare->setBody("<b>x</b>");
    bare->resize(10, 10);
    bare->unbind();
    runPostedWork();
    EXPECT_TRUE(errors.lines.empty());
}

// A missing document is found only when the posted work runs, too late to raise an error in the
// script. The script therefore reaches its "return 1", nothing is printed at first, and the
// message appears after the queue is drained.
TEST_F(HtmlWindows, SetBodyWithoutADocumentPrintsTheErrorOnTheInterfaceThread) {
    made();
    runPostedWork();
    testing_support::PrintedErrors errors;
    std::vector<Reflection::Value> results =
        run("local w = game:GetService('HtmlService'):GetChildren()[1] w:SetBody('<p>hi</p>') return 1");
    EXPECT_EQ(results.size(), 1u) << "the call returned without error";
    EXPECT_TRUE(errors.lines.empty());
    runPostedWork();
    EXPECT_EQ(errors.lines, (std::vector<std::string>{"The HtmlDocument is not loaded"}));
}

// Checks the declared signature instead of a navigation: the single argument carries the default
// used when a script leaves it out.
TEST_F(HtmlWindows, NavigateDefaultsToTheBlankPage) {
    const auto& functions = DHTMLWindow::classDescriptor().functions;
    const auto found = functions.findDescriptor("Navigate");
    ASSERT_NE(found, functions.end());
    ASSERT_EQ((*found)->signature.arguments.size(), 1u);
    EXPECT_EQ((*found)->signature.arguments[0].defaultValue.read<std::string>(), "about:blank");
}

}  // namespace
}  // namespace VNT
