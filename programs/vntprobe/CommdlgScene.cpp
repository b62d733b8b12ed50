// The commdlg scene: the file dialog answered by a script its owner runs.
#include "CommdlgScene.h"

#include "platform/comctl/ControlClasses.h"
#include "platform/comctl/button/ButtonMessages.h"
#include "platform/comctl/commdlg/ColorDialog.h"
#include "platform/comctl/commdlg/FileDialog.h"
#include "platform/comctl/commdlg/FindReplace.h"
#include "platform/comctl/dialog/Dialogs.h"
#include "platform/comctl/listbox/ListBoxMessages.h"
#include "platform/mfc/dialogs/CColorDialog.h"
#include "platform/mfc/dialogs/CFileDialog.h"
#include "platform/mfc/dialogs/CFindReplaceDialog.h"
#include "platform/mfc/ole/COleDataSource.h"
#include "platform/mfc/ole/COleDropTarget.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Clipboard.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/RawInput.h"
#include "platform/window/SystemTables.h"
#include "platform/window/Windows.h"

#include <stdlib.h>

#include <cstring>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

namespace VNT::Probe {

namespace {

using namespace win;

// What the script does; the frame runs one step each time a dialog's modal
// loop goes idle.
struct CommdlgRun {
    // The front is the next step. Each one gets the window of the dialog that went idle.
    std::deque<std::function<void(HWND dialog)>> steps;
    // Receives the picture of the file dialog; it belongs to the scene's caller.
    PixelBuffer* pixels = nullptr;
    std::vector<std::string> found;  // what the find dialog told the frame
};
// The way from the window procedure to the running script. It is null outside a run, and messages
// then get default handling.
CommdlgRun* g_commdlgRun = nullptr;

// Drives the script. A modal dialog sends its owner WM_ENTERIDLE when its queue is empty, and each
// such message runs one step. Messages from the find dialog arrive here too and are recorded as
// text.
LRESULT commdlgFrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ENTERIDLE && g_commdlgRun) {
        HWND dialog = reinterpret_cast<HWND>(lParam);
        if (!g_commdlgRun->steps.empty()) {
            // The step leaves the queue before it runs, so an idle message that arrives during the
            // step would take the next one and not repeat this one.
            auto step = std::move(g_commdlgRun->steps.front());
            g_commdlgRun->steps.pop_front();
            step(dialog);
            // The posted message does nothing itself. It wakes the dialog's loop, which then goes
            // idle again and asks for the next step even if this one queued no input.
            PostMessage(hwnd, WM_NULL, 0, 0);
        } else if (IsWindow(dialog) && wParam == MSGF_DIALOGBOX) {
            EndDialog(dialog, IDCANCEL);  // the script is over: no waiting for good
        }
        return 0;
    }
    // RegisterWindowMessage gives the same number for the same string each time, so the frame and
    // the dialog agree on the message without sharing a constant.
    if (message == RegisterWindowMessage(FINDMSGSTRING) && g_commdlgRun) {
        const CFindReplaceDialog* find = CFindReplaceDialog::GetNotifier(lParam);
        // Termination is tested first, then Find Next. A downward Find Next with match case on is
        // recorded as "next down matchcase".
        std::string what = find->IsTerminating() ? "term" : find->FindNext() ? "next" : "other";
        what += find->SearchDown() ? " down" : " up";
        if (find->MatchCase())
            what += " matchcase";
        g_commdlgRun->found.push_back(what);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

void commdlgKey(int vk) {
    RawInput in;
    in.kind = RawInput::Kind::KeyDown;
    in.vk = vk;
    injectInput(in);
    in.kind = RawInput::Kind::KeyUp;
    injectInput(in);
}

// Sends the characters as text input and then presses Enter, which accepts the dialog's default
// button. The text therefore must not hold the Enter itself.
void commdlgType(const std::string& text) {
    for (char c : text) {
        RawInput in;
        in.kind = RawInput::Kind::Char;
        // The cast keeps bytes above 127 from turning negative where char is signed.
        in.character = static_cast<unsigned char>(c);
        injectInput(in);
    }
    commdlgKey(VK_RETURN);
}

// A list taking dropped text: Ctrl copies, else the item moves. Records
// what the drag told it.
class CommdlgListTarget : public COleDropTarget {
public:
    static DROPEFFECT choose(DWORD keys) { return (keys & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE; }
    DROPEFFECT OnDragEnter(CWnd*, COleDataObject* data, DWORD keys, CPoint) override {
        heard.push_back("enter");
        // A drag without text is refused with DROPEFFECT_NONE, whatever keys are held.
        return data->IsDataAvailable(CF_TEXT) ? choose(keys) : DROPEFFECT_NONE;
    }
    DROPEFFECT OnDragOver(CWnd*, COleDataObject* data, DWORD keys, CPoint) override {
        // Repeated moves are recorded as one "over", so the record does not depend on how many
        // mouse messages the drag delivers.
        if (heard.empty() || heard.back() != "over")
            heard.push_back("over");
        return data->IsDataAvailable(CF_TEXT) ? choose(keys) : DROPEFFECT_NONE;
    }
    void OnDragLeave(CWnd*) override { heard.push_back("leave"); }
    BOOL OnDrop(CWnd* wnd, COleDataObject* data, DROPEFFECT effect, CPoint) override {
        // The handle returned here belongs to the caller, which is why it is freed once the text
        // has been copied out.
        HGLOBAL block = data->GetGlobalData(CF_TEXT);
        if (!block)
            return FALSE;
        const auto* text = static_cast<const char*>(GlobalLock(block));
        // The length is limited by the size of the block, so a text without a terminator is not
        // read past its end. A failed lock gives an empty item.
        const std::string item(text, text ? strnlen(text, GlobalSize(block)) : 0);
        GlobalUnlock(block);
        GlobalFree(block);
        SendMessage(wnd->m_hWnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        // Only the receiving list changes here. For a move, the drag's source removes its own item
        // after the drop.
        heard.push_back(effect == DROPEFFECT_COPY ? "drop COPY" : "drop MOVE");
        return TRUE;
    }
    std::vector<std::string> heard;
};

// Takes a point in the window's client area and converts it, since injected mouse input uses
// screen coordinates.
void commdlgMouse(RawInput::Kind kind, HWND hwnd, POINT client) {
    RawInput in;
    in.kind = kind;
    in.point = client;
    ClientToScreen(hwnd, &in.point);
    injectInput(in);
}

// Drags the first item of list `from` onto list `to` (Escape before the
// release when `escape`): the press is handled first, then the drag runs
// over the input queued for it. Each drag presses at its own point, so two
// never make a double click.
DROPEFFECT commdlgDrag(HWND from, HWND to, bool escape) {
    const POINT press{escape ? 70 : 30, 8};
    commdlgMouse(RawInput::Kind::MouseMove, from, press);
    commdlgMouse(RawInput::Kind::ButtonDown, from, press);
    // Handles the press now, so that the list has selected the pressed item before the selection
    // is read.
    uitest::Screen::pump();
    const int row = static_cast<int>(SendMessage(from, LB_GETCURSEL, 0, 0));
    char text[256] = {};
    // Stops when nothing is selected or when the text and its terminator do not fit: 255
    // characters pass, 256 do not.
    if (row < 0 || SendMessage(from, LB_GETTEXTLEN, WPARAM(row), 0) >= LRESULT(sizeof(text)))
        return DROPEFFECT_NONE;
    SendMessage(from, LB_GETTEXT, WPARAM(row), reinterpret_cast<LPARAM>(text));
    // The rest of the mouse input is queued before the drag starts, because DoDragDrop runs a loop
    // of its own and returns only when the drag is over. The first moves stay in the source list,
    // the next ones are over the target.
    for (int dx : {30, 90})
        commdlgMouse(RawInput::Kind::MouseMove, from, POINT{press.x + dx, press.y});
    for (POINT p : {POINT{30, 40}, POINT{40, 50}})
        commdlgMouse(RawInput::Kind::MouseMove, to, p);
    // Escape is queued ahead of the release, so the drag is cancelled before it could become a
    // drop.
    if (escape)
        commdlgKey(VK_ESCAPE);
    commdlgMouse(RawInput::Kind::ButtonUp, to, POINT{40, 50});
    const std::size_t length = std::strlen(text);
    // The terminator is copied too, as CF_TEXT data ends with a null. A movable block has an
    // address only while it is locked.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, length + 1);
    if (void* p = GlobalLock(block)) {
        std::memcpy(p, text, length + 1);
        GlobalUnlock(block);
    }
    COleDataSource source;
    // The data source takes the block over, so it is not freed here.
    source.CacheGlobalData(CF_TEXT, block);
    POINT at = press;
    ClientToScreen(from, &at);
    const int cx = GetSystemMetrics(SM_CXDRAG), cy = GetSystemMetrics(SM_CYDRAG);
    // The drag starts once the pointer leaves this screen rectangle round the press. With a drag
    // distance of 4 and a press at x = 30 it would run from 27 up to, but not including, 34.
    const RECT start{at.x - cx + 1, at.y - cy + 1, at.x + cx, at.y + cy};
    const DROPEFFECT effect = source.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE, &start);
    // A move is finished by the source: the row read before the drag is deleted only if the target
    // really accepted a move. A cancelled drag leaves the list as it was.
    if (effect == DROPEFFECT_MOVE)
        SendMessage(from, LB_DELETESTRING, WPARAM(row), 0);
    // Handles input that the drag left in the queue, so it cannot disturb the next step.
    uitest::Screen::pump();
    return effect;
}

// The fixture folder: "scenes" with three models and a text file.
bool makeFixture(std::string* root) {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/vntprobe-commdlg-XXXXXX";
    // mkdtemp replaces the X characters in place and creates the folder, so the string holds the
    // real path afterwards.
    if (!mkdtemp(pattern.data()))
        return false;
    *root = pattern;
    std::error_code ec;
    std::filesystem::create_directory(*root + "/scenes", ec);
    // The text file does not match the *.vntm filter that the dialogs start with.
    for (const char* name : {"a.vntm", "b.vntm", "c.vntm", "notes.txt"})
        std::ofstream(*root + "/scenes/" + name) << "model\n";
    return !ec;
}

}  // namespace

bool runCommdlgScene(std::vector<std::string>* facts, PixelBuffer* pixels, bool onInstalledScreen) {
    // Makes a headless screen only if the caller has not installed one. It is declared first, so
    // it outlives the windows and dialogs below.
    std::optional<uitest::Screen> headless;
    if (!onInstalledScreen)
        headless.emplace();
    RegisterControlClasses();
    WNDCLASS wc;
    // The class stays registered after a run, so a later run in the same process finds it and
    // skips the registration.
    if (!GetClassInfo(nullptr, "VantorCommdlgFrame", &wc)) {
        wc.lpfnWndProc = commdlgFrameProc;
        wc.lpszClassName = "VantorCommdlgFrame";
        RegisterClass(&wc);
    }
    HWND frame = CreateWindowEx(0, "VantorCommdlgFrame", "Common dialogs", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 420,
                                300, nullptr, nullptr, nullptr, nullptr);
    if (!frame) {
        facts->push_back("error the frame window was not created");
        return false;
    }
    HWND lists[2] = {};
    for (int i = 0; i < 2; ++i)
        lists[i] =
            CreateWindowEx(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL, 10 + i * 200, 10, 190, 240,
                           frame, reinterpret_cast<HMENU>(static_cast<INT_PTR>(100 + i)), nullptr, nullptr);
    for (const char* item : {"brick", "plate", "wedge"})
        SendMessage(lists[0], LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    // One target for each list, each with its own record. They are revoked below before the lists
    // are destroyed with the frame.
    CommdlgListTarget targets[2];
    for (int i = 0; i < 2; ++i)
        targets[i].Register(CWnd::FromHandle(lists[i]));
    std::string root;
    if (!makeFixture(&root)) {
        facts->push_back("error the fixture folder was not made");
        DestroyWindow(frame);
        return false;
    }

    CommdlgRun run;
    run.pixels = pixels;
    // Has to be set before the first DoModal: without it the frame ignores the idle messages, and
    // the dialog waits for input that never comes.
    g_commdlgRun = &run;
    bool complete = true;
    try {
        const char* filter = "Models (*.vntm)|*.vntm|All Files (*.*)|*.*||";
        CFileDialog open(TRUE, "vntm", nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, filter);
        // Makes the frame the owner, and so the window that gets the dialog's idle messages.
        open.m_ofn.hwndOwner = frame;
        // The structure keeps only the pointer, so the string behind it has to live until DoModal
        // returns.
        open.m_ofn.lpstrInitialDir = root.c_str();
        // Naming a folder opens it and keeps the dialog up, so the next idle step can type the
        // file name there.
        run.steps.emplace_back([](HWND) { commdlgType("scenes"); });
        run.steps.emplace_back([&run](HWND dialog) {
            // Paints the dialog before its surface is copied. The picture is taken before the name
            // is typed, because accepting the name closes the dialog.
            UpdateWindow(dialog);
            if (const PixelBuffer* buffer = topLevelSurface(dialog))
                *run.pixels = *buffer;
            commdlgType("b.vntm");
        });
        const INT_PTR first = open.DoModal();
        const std::string path = std::string(open.GetPathName());
        // Cuts off the random temporary folder so the fact is the same in each run: root plus
        // "/scenes/b.vntm" becomes "scenes/b.vntm". A path outside the root is shown in full.
        const std::string shown =
            path.compare(0, root.size() + 1, root + "/") == 0 ? path.substr(root.size() + 1) : path;
        facts->push_back(first == IDOK ? "open " + shown + " title=" + std::string(open.GetFileTitle()) +
                                             " ext=" + std::string(open.GetFileExt()) +
                                             " filter=" + std::to_string(open.m_ofn.nFilterIndex)
                                       : "open failed " + std::to_string(CommDlgExtendedError()));

        CFileDialog multi(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST, filter);
        const std::string scenes = root + "/scenes";
        multi.m_ofn.hwndOwner = frame;
        multi.m_ofn.lpstrInitialDir = scenes.c_str();
        // Steps that the previous dialog did not use up must not run in this one.
        run.steps.clear();
        // Several names go into the one edit field, each in quotes and separated by spaces.
        run.steps.emplace_back([](HWND) { commdlgType("\"a.vntm\" \"b.vntm\" \"c.vntm\""); });
        const INT_PTR second = multi.DoModal();
        int count = 0;
        // GetNextPathName moves the position on and makes it null after the last name, which ends
        // the loop.
        for (POSITION pos = multi.GetStartPosition(); pos;) {
            multi.GetNextPathName(pos);
            ++count;
        }
        facts->push_back(second == IDOK ? "multi " + std::to_string(count)
                                        : "multi failed " + std::to_string(CommDlgExtendedError()));

        // The colour dialog: red from the basic colours, added as the first
        // custom colour, then OK.
        CColorDialog color(RGB(0, 255, 0));
        color.m_cc.hwndOwner = frame;
        run.steps.clear();
        // The clicks are sent, not queued, so one step can hold all four, and their order matters:
        // the colour has to be chosen before it is added, and OK comes last because it ends the
        // dialog. The dialog starts on green, so a red result shows that the click was taken.
        run.steps.emplace_back([](HWND dialog) {
            for (int id : {kColorDefineCustom, kColorBasicFirst + 8, kColorAddCustom, int(IDOK)})
                SendDlgItemMessage(dialog, id, BM_CLICK, 0, 0);
        });
        const INT_PTR third = color.DoModal();
        const auto rgbText = [](COLORREF c) {
            return std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," +
                   std::to_string(GetBValue(c));
        };
        facts->push_back(third == IDOK ? "color " + rgbText(color.GetColor()) +
                                             " custom0=" + rgbText(CColorDialog::GetSavedCustomColors()[0])
                                       : "color failed " + std::to_string(CommDlgExtendedError()));

        // The modeless find dialog: match case, then Find Next; the frame's
        // loop hands the dialog its keys.
        auto* find = new CFindReplaceDialog;
        find->m_fr.hwndOwner = frame;
        const bool made = find->Create(TRUE, "model", nullptr, FR_DOWN);
        if (made) {
            // The window handle is copied first, because a created find dialog deletes itself when
            // its window is destroyed, and the Cancel click below destroys it.
            HWND findWindow = find->m_hWnd;
            SendDlgItemMessage(findWindow, kFindMatchCase, BM_CLICK, 0, 0);
            SendDlgItemMessage(findWindow, IDOK, BM_CLICK, 0, 0);
            SendDlgItemMessage(findWindow, IDCANCEL, BM_CLICK, 0, 0);
        } else {
            // Without a window the dialog never gets to delete itself, so the failed one is
            // deleted here.
            delete find;
        }
        // Only the first notification becomes the fact; the closing one is checked in the final
        // condition.
        facts->push_back(!run.found.empty() ? "find " + run.found.front() : "find failed");

        // Drag and drop between the lists: an item moved from the first to
        // the second, then a drag cancelled with Escape.
        const DROPEFFECT moved = commdlgDrag(lists[0], lists[1], false);
        std::string heard;
        for (const std::string& h : targets[1].heard)
            heard += " " + h;
        facts->push_back("drag" + heard);
        // Counted between the two drags: the move should leave two of the three items in the first
        // list and one in the second.
        const int counts[] = {static_cast<int>(SendMessage(lists[0], LB_GETCOUNT, 0, 0)),
                              static_cast<int>(SendMessage(lists[1], LB_GETCOUNT, 0, 0))};
        // Empties the record so the cancelled drag is compared with exactly "enter", "over",
        // "leave".
        targets[1].heard.clear();
        const DROPEFFECT escaped = commdlgDrag(lists[0], lists[1], true);
        const bool escapeHeard = targets[1].heard == std::vector<std::string>{"enter", "over", "leave"};
        facts->push_back(escaped == DROPEFFECT_NONE && escapeHeard ? "drag-escape none" : "drag-escape failed");
        // The scene succeeds only if each part gave its expected result. Two find messages are
        // expected, one for Find Next and one for the closing of the dialog.
        complete = first == IDOK && second == IDOK && count == 3 && third == IDOK && pixels->width() > 0 &&
                   run.found.size() == 2 && run.found[0] == "next down matchcase" && moved == DROPEFFECT_MOVE &&
                   counts[0] == 2 && counts[1] == 1 && escaped == DROPEFFECT_NONE && escapeHeard;
    } catch (const HeadlessScriptError& e) {
        // A script error becomes the last fact, and the clean-up below still runs.
        facts->push_back(std::string("error ") + e.what());
        complete = false;
    }
    // Cleared before the frame is destroyed, so messages sent during destruction no longer reach
    // the script.
    g_commdlgRun = nullptr;
    for (CommdlgListTarget& t : targets)
        t.Revoke();
    std::error_code ec;
    // The error code form does not throw, so a folder that cannot be removed does not change the
    // result.
    std::filesystem::remove_all(root, ec);
    if (IsWindow(frame))
        DestroyWindow(frame);
    return complete;
}

}  // namespace VNT::Probe
