/*
 * Packs the names of dropped files into one global memory block, posts it to a window and reads it
 * back. postDroppedFiles builds the block for a target, which dropTargetAt finds by the style bit
 * that DragAcceptFiles sets. The receiver reads it through DragQueryFile, DragQueryPoint or
 * droppedFiles, which check the layout with viewOf while the block is locked. Once posted, the
 * block belongs to the receiver, and DragFinish must be the last call on it.
 */
#include "platform/window/DropFiles.h"

#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <algorithm>
#include <cstring>

namespace win {

namespace {

// The header and the names of a drop handle; false for a block that is not
// one (too small, names not starting after the header or not ending in
// two zeros).
struct DropView {
    DROPFILES header;
    const char* names = nullptr;
    std::size_t size = 0;  // of the names, the final zero included
};

bool viewOf(HDROP drop, const void* locked, DropView* view) {
    const std::size_t size = GlobalSize(drop);
    if (!locked || size < sizeof(DROPFILES) + 2)
        return false;
    std::memcpy(&view->header, locked, sizeof(DROPFILES));
    // The check above keeps size - 2 from wrapping below zero, and this bound leaves at least two
    // bytes of names, so the test of the last two bytes stays inside the block.
    if (view->header.pFiles < sizeof(DROPFILES) || view->header.pFiles > size - 2)
        return false;
    view->names = static_cast<const char*>(locked) + view->header.pFiles;
    view->size = size - view->header.pFiles;
    return view->names[view->size - 1] == 0 && view->names[view->size - 2] == 0;
}

}  // namespace

void DragAcceptFiles(HWND hwnd, BOOL accept) {
    const auto style = static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_EXSTYLE));
    SetWindowLongPtr(hwnd, GWL_EXSTYLE,
                     static_cast<LONG_PTR>(accept ? style | WS_EX_ACCEPTFILES : style & ~WS_EX_ACCEPTFILES));
}

UINT DragQueryFile(HDROP drop, UINT index, char* file, UINT size) {
    const void* locked = GlobalLock(drop);
    DropView view;
    UINT answer = 0;
    if (viewOf(drop, locked, &view)) {
        UINT n = 0;
        // Index 0xFFFFFFFF never matches n, so the walk then counts the names. For a and bc the
        // names take 6 bytes: at goes 0, 2, 5, where 5 + 1 < 6 fails, leaving n at 2.
        for (std::size_t at = 0; at + 1 < view.size && view.names[at]; ++n) {
            const std::size_t length = std::strlen(view.names + at);
            if (n == index) {
                if (!file) {
                    answer = static_cast<UINT>(length);
                } else if (size > 0) {
                    // One byte is reserved for the zero: a 5-byte name with size 4 copies 3 bytes
                    // and answers 3.
                    answer = static_cast<UINT>(std::min<std::size_t>(length, size - 1));
                    std::memcpy(file, view.names + at, answer);
                    file[answer] = 0;
                }
                break;
            }
            at += length + 1;
        }
        if (index == 0xFFFFFFFFu)
            answer = n;
    }
    GlobalUnlock(drop);
    return answer;
}

BOOL DragQueryPoint(HDROP drop, POINT* point) {
    const void* locked = GlobalLock(drop);
    DropView view;
    const bool ok = point && viewOf(drop, locked, &view);
    if (ok)
        *point = view.header.pt;
    GlobalUnlock(drop);
    return ok && !view.header.fNC ? TRUE : FALSE;
}

void DragFinish(HDROP drop) { GlobalFree(drop); }

std::vector<std::string> droppedFiles(HDROP drop, std::size_t* named) {
    std::vector<std::string> files(DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0));
    for (UINT i = 0; i < files.size(); ++i) {
        files[i].resize(DragQueryFile(drop, i, nullptr, 0));
        // The size passed is one more than the string's length, so the whole name is copied and
        // its zero lands on the string's own terminator.
        DragQueryFile(drop, i, files[i].data(), static_cast<UINT>(files[i].size() + 1));
    }
    if (named) {
        const void* locked = GlobalLock(drop);
        DropView view;
        *named = std::max<std::size_t>(files.size(), viewOf(drop, locked, &view) ? view.header.dwNamed : 0);
        GlobalUnlock(drop);
    }
    return files;
}

HWND dropTargetAt(POINT screen) {
    HWND h = WindowFromPoint(screen);
    const HWND top = h ? GetAncestor(h, GA_ROOT) : nullptr;
    if (!top || !IsWindowEnabled(top))
        return nullptr;
    // Only a WS_CHILD window passes the search upwards, because GetParent of a popup gives its
    // owner, which does not contain it.
    for (; h; h = (GetWindowLongPtr(h, GWL_STYLE) & WS_CHILD) ? GetParent(h) : nullptr)
        if (GetWindowLongPtr(h, GWL_EXSTYLE) & WS_EX_ACCEPTFILES)
            return h;
    return nullptr;
}

bool postDroppedFiles(HWND target, POINT screen, const std::vector<std::string>& files, std::size_t named) {
    if (files.empty() || !IsWindow(target))
        return false;
    // The extra byte is the zero that ends the list; GHND hands out zeroed memory, so no code
    // below writes it.
    std::size_t size = sizeof(DROPFILES) + 1;
    for (const std::string& f : files)
        size += f.size() + 1;
    HDROP drop = GlobalAlloc(GHND, size);
    auto* bytes = static_cast<char*>(GlobalLock(drop));
    if (!bytes) {
        GlobalFree(drop);
        return false;
    }
    DROPFILES header;
    RECT client{};
    GetClientRect(target, &client);
    header.dwNamed = static_cast<DWORD>(std::min<std::size_t>(std::max(named, files.size()), 0xFFFFFFFFu));
    header.pt = screen;
    ScreenToClient(target, &header.pt);
    header.fNC = header.pt.x < client.left || header.pt.y < client.top || header.pt.x >= client.right ||
                         header.pt.y >= client.bottom
                     ? TRUE
                     : FALSE;
    std::memcpy(bytes, &header, sizeof header);
    std::size_t at = sizeof header;
    for (const std::string& f : files) {
        std::memcpy(bytes + at, f.c_str(), f.size() + 1);
        at += f.size() + 1;
    }
    GlobalUnlock(drop);
    // A posted block is the receiver's to free; only when posting fails is it still owned here.
    if (!PostMessage(target, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0)) {
        GlobalFree(drop);
        return false;
    }
    return true;
}

}  // namespace win
