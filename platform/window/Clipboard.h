// The clipboard, kept in the process: one window (or thread, for a null
// window) has it open at a time; EmptyClipboard makes the opener its owner
// and sends WM_DESTROYCLIPBOARD to the previous owner; data are global
// memory blocks the clipboard takes over. Registered format names (at most
// 255 bytes, compared without case) share one number each from 0xC000 with
// RegisterWindowMessage. A window destroyed while it owns the clipboard
// leaves its data readable and the clipboard without an owner. On a desktop
// the back end offers the data to other programs while a window owns it;
// once another program takes the clipboard our data goes and reads fetch
// that program's data, waiting a bounded time.
#pragma once

#include "platform/win/GlobalMemory.h"
#include "platform/window/WinTypes.h"

#include <cstddef>

namespace win {

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_BITMAP = 2;
constexpr UINT CF_DIB = 8;
constexpr UINT CF_UNICODETEXT = 13;
constexpr UINT CF_HDROP = 15;

BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
// The clipboard must be open; it takes over the block (freeing the one it
// replaces). Answers the block, null on failure.
HANDLE SetClipboardData(UINT format, HANDLE data);
// The clipboard must be open; the block stays the clipboard's.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
// The format after `format` (0: the first); 0 after the last.
UINT EnumClipboardFormats(UINT format);
int CountClipboardFormats();
HWND GetClipboardOwner();
HWND GetOpenClipboardWindow();
// 0 for a null, empty or longer than 255-byte name.
UINT RegisterClipboardFormat(const char* name);
// Copies the registered name (bounded, zero-terminated); 0 for other formats.
int GetClipboardFormatName(UINT format, char* buffer, int size);

// A message number in 0xC000-0xFFFF, one per name (compared without case);
// 0 for a null, empty or too long name.
UINT RegisterWindowMessage(const char* name);

}  // namespace win
