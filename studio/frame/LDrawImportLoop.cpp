/*
 * Drives an import from a message loop of its own, one batch and then the messages that have
 * queued up. Each message is either taken as a reason to stop, dropped as input, held back as a
 * request, or dispatched as usual. Cancelling only changes the import's state; the outer loop ends
 * when the next step() returns false. Held requests and a quit are posted again after that, so
 * they meet an import that has ended.
 */
#include "studio/frame/LDrawImportLoop.h"

#include "studio/frame/LDrawImport.h"
#include "platform/mfc/window/AfxMessages.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"

#include <string>
#include <vector>

namespace VNT {

namespace {

bool isInput(win::UINT message) {
    return (message >= win::WM_KEYFIRST && message <= win::WM_KEYLAST) ||
           (message >= win::WM_MOUSEFIRST && message <= win::WM_MOUSELAST) ||
           (message >= win::WM_NCMOUSEMOVE && message <= win::WM_NCMBUTTONDBLCLK);
}

// A request that starts a command of its own (a command, closing a
// window): it waits for the import.
bool isRequest(win::UINT message) {
    return message == win::WM_COMMAND || message == win::WM_SYSCOMMAND || message == win::WM_CLOSE;
}

// Closing a window also ends the import first.
bool isClose(const win::MSG& msg) {
    // The system uses the low four bits of a WM_SYSCOMMAND wParam itself, so they are masked off
    // before the comparison.
    return msg.message == win::WM_CLOSE ||
           (msg.message == win::WM_SYSCOMMAND && (msg.wParam & 0xFFF0) == win::SC_CLOSE);
}

// Sent rather than posted: the call returns after the frame has handled it, so the caller's string
// need only live that long.
void showStatus(win::HWND frame, const std::string* text) {
    if (frame)
        win::SendMessage(frame, win::WM_SETMESSAGESTRING, 0, text ? reinterpret_cast<win::LPARAM>(text->c_str()) : 0);
}

}  // namespace

void runLDrawImport(LDrawImport& import, win::HWND frame) {
    std::vector<win::MSG> held;
    bool quit = false;
    int quitCode = 0;
    while (import.step()) {
        const std::string text = import.progressText();
        showStatus(frame, &text);
        win::MSG msg{};
        while (win::PeekMessage(&msg, nullptr, 0, 0, win::PM_REMOVE)) {
            if (msg.message == win::WM_QUIT) {
                quit = true;
                quitCode = static_cast<int>(msg.wParam);
                import.cancel();
                break;
            }
            // Must come before the input test, which would drop Escape with the other keys.
            if (msg.message == win::WM_KEYDOWN && msg.wParam == static_cast<win::WPARAM>(win::VK_ESCAPE)) {
                import.cancel();
                break;
            }
            if (isInput(msg.message))
                continue;
            if (isRequest(msg.message)) {
                // Held instead of dispatched, since its handler would otherwise run between two
                // batches. Only a close also cancels; other requests wait until the import ends by
                // itself.
                held.push_back(msg);
                if (isClose(msg)) {
                    import.cancel();
                    break;
                }
                continue;
            }
            win::TranslateMessage(&msg);
            win::DispatchMessage(&msg);
        }
    }
    showStatus(frame, nullptr);
    // Posted in the order they arrived. The quit follows because PeekMessage has already removed
    // it from the queue.
    for (const win::MSG& msg : held)
        win::PostMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
    if (quit)
        win::PostQuitMessage(quitCode);
}

}  // namespace VNT
