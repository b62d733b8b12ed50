// The file dialog over a large folder, timed to its first paint.
#include "FileDialogCases.h"

#include "platform/comctl/commdlg/FileDialogBox.h"
#include "platform/comctl/dialog/Dialogs.h"
#include "platform/window/Messaging.h"
#include "platform/window/Windows.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

using namespace win;

namespace {

// Ends the dialog the first time its loop goes idle: everything queued,
// painting included, has been done by then.
LRESULT benchFileOwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The owner gets WM_ENTERIDLE with the dialog's handle in lParam. The MSGF_DIALOGBOX test
    // keeps an idle menu from being taken for the dialog.
    if (message == WM_ENTERIDLE && wParam == MSGF_DIALOGBOX) {
        EndDialog(reinterpret_cast<HWND>(lParam), IDCANCEL);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

bool runFileDialogCases(const std::function<void(const char*, const std::function<void()>&)>& run) {
    std::string folder = std::filesystem::temp_directory_path().string() + "/gdibench-files-XXXXXX";
    // mkdtemp replaces the X's in place, so folder holds the real name from here on.
    if (!mkdtemp(folder.data()))
        return false;
    for (int i = 0; i < 20000; ++i) {
        // Every fourth file, from model0.txt on, is a .txt: 5,000 of them beside 15,000 .vntm
        // files.
        const std::string path = folder + "/model" + std::to_string(i) + (i % 4 ? ".vntm" : ".txt");
        if (FILE* f = std::fopen(path.c_str(), "w"))
            std::fclose(f);
    }
    WNDCLASS wc;
    // Registers the class on the first call only; a later call finds it.
    if (!GetClassInfo(nullptr, "GdiBenchFileOwner", &wc)) {
        wc.lpfnWndProc = benchFileOwnerProc;
        wc.lpszClassName = "GdiBenchFileOwner";
        RegisterClass(&wc);
    }
    HWND owner = CreateWindowEx(0, "GdiBenchFileOwner", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr,
                                nullptr, nullptr, nullptr);
    // The length is given because the text holds null characters: 16 + 7 + 16 + 4 characters and
    // the closing null make 44. Without it the string would end after "Models (*.vntm)".
    const std::string filter = std::string("Models (*.vntm)\0*.vntm\0All Files (*.*)\0*.*\0\0", 44);
    run("filedialog", [&] {
        char file[300] = {};
        OPENFILENAMEA ofn;
        ofn.lStructSize = OPENFILENAME_SIZE;
        ofn.hwndOwner = owner;
        ofn.lpstrFilter = filter.c_str();
        // Filters count from 1, so this is "All Files" and the dialog lists all 20,000 files.
        ofn.nFilterIndex = 2;
        ofn.lpstrFile = file;
        ofn.nMaxFile = sizeof(file);
        ofn.lpstrInitialDir = folder.c_str();
        GetOpenFileName(&ofn);
    });
    DestroyWindow(owner);
    std::error_code ec;
    // The error_code form does not throw when the removal fails.
    std::filesystem::remove_all(folder, ec);
    return true;
}
