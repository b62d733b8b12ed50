// The output pane under a flood: 10,000 prints within one second from a
// printing thread while the user-interface thread shows them. Reports the
// printing thread's cost per print (what the pane costs the run thread)
// and what the page holds at the end (the last 250 lines).
#include "StudioBenchCase.h"

#include "platform/uitest/Screen.h"
#include "platform/window/Windows.h"
#include "studio/panes/OutputFormat.h"
#include "studio/panes/OutputView.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

namespace studiobench {

void runOutputCase(const Options& options) {
    constexpr int kPrints = 10000;
    uitest::Screen screen;
    const win::HWND parent = win::CreateWindowEx(0, win::AfxRegisterWndClass(0), "", win::WS_OVERLAPPEDWINDOW, 0, 0,
                                                 400, 300, nullptr, nullptr, nullptr, nullptr);
    if (!VNT::createOutputPane(win::CWnd::FromHandle(parent)) || !VNT::currentOutputView()) {
        std::printf("output error=no-pane\n");
        return;
    }
    VNT::CStandardOutputView* view = VNT::currentOutputView();
    std::atomic<bool> printing{false};
    double perPrintNs = 0;
    const double totalMs = medianMs(
        options.runs, [] {},
        [&] {
            printing = true;
            std::thread printer([&] {
                // Ten prints each 1 ms: the whole burst spreads over a second.
                const auto start = std::chrono::steady_clock::now();
                std::chrono::nanoseconds spent{0};
                for (int i = 0; i < kPrints; ++i) {
                    if (i % 10 == 0)
                        std::this_thread::sleep_until(start + std::chrono::milliseconds(i / 10));
                    const auto before = std::chrono::steady_clock::now();
                    VNT::StandardOut::singleton()->print(VNT::MessageType::Output, "print %d <b>", i);
                    spent += std::chrono::steady_clock::now() - before;
                }
                perPrintNs = static_cast<double>(spent.count()) / kPrints;
                printing = false;
            });
            while (printing)
                uitest::Screen::pump();
            printer.join();
            uitest::Screen::pump();
        });
    const bool lastKept =
        !view->lines().empty() && view->lines().back() == "print " + std::to_string(kPrints - 1) + " &lt;b&gt;";
    std::printf("output prints=%d total_ms=%.1f run_thread_ns_per_print=%.0f lines=%zu last_line=%s\n", kPrints,
                totalMs, perPrintNs, view->lines().size(), lastKept ? "ok" : "missing");
    win::DestroyWindow(parent);
}

}  // namespace studiobench
