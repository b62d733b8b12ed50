// The masked-edit case: 1,000 characters typed into a masked edit of 64
// positions (digits, letters and literals mixed) on a headless screen, and
// one message through a chain of 8 window hooks.
//
//   maskedit chars=N positions=P typing_ms=MS hook_chain=8 per_message_us=US
#include "BenchCase.h"

#include "platform/mfc/window/CWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/controls/hooks/WndHook.h"
#include "toolkit/controls/maskedit/MaskEdit.h"

#include <cstdio>
#include <memory>
#include <string>

namespace uibench {

namespace {

constexpr int kChars = 1000;
constexpr int kHooks = 8;
constexpr int kMessages = 10000;

}  // namespace

void runMaskEdit(const Options& options) {
    uitest::Screen screen;
    win::CWnd parent;
    parent.CreateEx(0, win::AfxRegisterWndClass(0), "bench", win::WS_POPUP, 0, 0, 600, 40, nullptr, nullptr);
    VNT::CSTMaskEdit edit;
    edit.Create(win::WS_CHILD | win::WS_VISIBLE, win::RECT{0, 0, 590, 30}, &parent, 1);
    // 64 positions: eight groups of "0000-LL" (4 digits, literal, 2 letters) and 8 more digits.
    std::string mask, literal;
    for (int g = 0; g < 8; ++g) {
        mask += "0000-LL";
        literal += "____-__";
    }
    mask += "00000000";
    literal += "________";
    const std::string typed = "12ab";
    // The headless screen records every message for tests; each run starts
    // with that record emptied so that its growth (reallocations of an
    // ever longer list) is not counted as typing.
    const double typing = medianMs(
        options.runs,
        [&] {
            edit.SetEditMask(mask.c_str(), literal.c_str());
            edit.SetSel(0, 0);
            screen.log().clear();
        },
        [&] {
            for (int i = 0; i < kChars; ++i) {
                if (i % 64 == 0)
                    edit.SetSel(0, 0);
                edit.SendMessage(win::WM_CHAR, static_cast<win::WPARAM>(typed[i % typed.size()]), 0);
            }
        });

    win::CWnd hooked;
    hooked.CreateEx(0, win::AfxRegisterWndClass(0), "hooked", win::WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
    const win::HWND hwnd = hooked.GetSafeHwnd();
    const auto sendAll = [&] {
        for (int i = 0; i < kMessages; ++i)
            win::SendMessage(hwnd, win::WM_USER + 1, 0, 0);
    };
    const double bare = medianMs(
        options.runs, [&] { screen.log().clear(); }, sendAll);
    std::unique_ptr<VNT::CSTWndHook> hooks[kHooks];
    for (auto& hook : hooks) {
        hook = std::make_unique<VNT::CSTWndHook>();
        hook->HookWindow(hwnd);
    }
    const double chained = medianMs(
        options.runs, [&] { screen.log().clear(); }, sendAll);
    const double perMessageUs = std::max(0.0, chained - bare) * 1000.0 / kMessages;
    std::printf("maskedit chars=%d positions=%zu typing_ms=%.3f hook_chain=%d per_message_us=%.4f\n", kChars,
                mask.size(), typing, kHooks, perMessageUs);
}

}  // namespace uibench
