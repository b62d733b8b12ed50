/*
 * Keeps one process-wide board of global memory blocks by format, and a separate table of
 * registered names. A change runs through OpenClipboard, EmptyClipboard, SetClipboardData and
 * CloseClipboard on one thread, and is told to the back end once, on closing. The back end is also
 * the way to other programs' data: it is asked for formats the board lacks. In the other direction
 * clipboardFormats and clipboardBytes give out our own data, and clipboardTakenByOthers records
 * that another program replaced them.
 */
#include "platform/window/Clipboard.h"

#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "platform/window/WindowSystem.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <strings.h>

namespace win {

namespace {

constexpr std::size_t kLongestName = 255;

// Registered names: one number per name, shared by clipboard formats and
// window messages.
struct Names {
    std::mutex lock;
    std::vector<std::string> byNumber;  // number - 0xC000
};

Names& names() {
    static Names* n = new Names;
    return *n;
}

// A linear search that keeps the first spelling: if "Foo" is the third name it gets 0xC002, and
// "FOO" later answers 0xC002 too.
UINT registerName(const char* name) {
    if (!name || !*name || std::strlen(name) > kLongestName)
        return 0;
    Names& n = names();
    std::lock_guard<std::mutex> guard(n.lock);
    for (std::size_t i = 0; i < n.byNumber.size(); ++i)
        if (strcasecmp(n.byNumber[i].c_str(), name) == 0)
            return static_cast<UINT>(0xC000 + i);
    // 0x4000 names fill 0xC000 to 0xFFFF; names already known are still found when the table is
    // full.
    if (n.byNumber.size() >= 0x4000)
        return 0;
    n.byNumber.emplace_back(name);
    return static_cast<UINT>(0xC000 + n.byNumber.size() - 1);
}

struct Board {
    // Recursive, so a back end called under the lock may come back into these functions on the
    // same thread.
    std::recursive_mutex lock;
    bool open = false;
    HWND openWindow = nullptr;
    DWORD openThread = 0;
    HWND owner = nullptr;
    std::map<UINT, HGLOBAL> data;  // formats in the order of their numbers
    bool changed = false;          // since the clipboard was opened
    bool foreign = false;          // another program took the clipboard from us
};

// Whether what this board lacks may be on another program's clipboard: it
// took the clipboard from us, or we do not hold it (nobody here has emptied
// it since the start, or its owner window is gone), so whoever holds it is
// asked; another program may have copied before we ever did.
bool mayBeForeign(const Board& b) { return b.foreign || b.owner == nullptr; }

Board& board() {
    static Board* b = new Board;
    return *b;
}

bool openedByCaller(Board& b) { return b.open && b.openThread == currentQueue().threadId; }

// Tells the back end, outside the board's lock.
void announceChange() {
    if (Backend* backend = sys().backend)
        backend->clipboardChanged();
}

}  // namespace

BOOL OpenClipboard(HWND owner) {
    if (owner && !IsWindow(owner))
        return FALSE;
    Board& b = board();
    std::lock_guard<std::recursive_mutex> guard(b.lock);
    const DWORD thread = currentQueue().threadId;
    // Opening again with the same window and thread succeeds but is not counted, so one
    // CloseClipboard ends both.
    if (b.open)
        return b.openWindow == owner && b.openThread == thread ? TRUE : FALSE;
    b.open = true;
    b.openWindow = owner;
    b.openThread = thread;
    return TRUE;
}

BOOL CloseClipboard() {
    Board& b = board();
    bool changed = false;
    {
        std::lock_guard<std::recursive_mutex> guard(b.lock);
        if (!openedByCaller(b))
            return FALSE;
        b.open = false;
        b.openWindow = nullptr;
        b.openThread = 0;
        // Taken out under the lock and announced after it, so the back end is not called while
        // other threads are shut out.
        changed = b.changed;
        b.changed = false;
    }
    if (changed)
        announceChange();
    return TRUE;
}

namespace {

// The owner learns it loses the data before they go; the caller holds the
// lock again afterwards.
void dropData(Board& b, std::unique_lock<std::recursive_mutex>& guard) {
    // The lock is given up during the send so that the owner's procedure, perhaps on another
    // thread, can call the clipboard. Being recursive, it is really free only if the caller held
    // it once. The blocks are freed after relocking, and b.owner is left for the caller to change.
    const HWND previous = b.owner;
    guard.unlock();
    if (previous && IsWindow(previous))
        SendMessage(previous, WM_DESTROYCLIPBOARD, 0, 0);
    guard.lock();
    for (auto& entry : b.data)
        GlobalFree(entry.second);
    b.data.clear();
}

}  // namespace

BOOL EmptyClipboard() {
    Board& b = board();
    std::unique_lock<std::recursive_mutex> guard(b.lock);
    if (!openedByCaller(b))
        return FALSE;
    dropData(b, guard);
    // Set only after dropData, which needs the previous owner to notify it. A board opened with a
    // null window ends up without an owner.
    b.owner = b.openWindow;
    b.changed = true;
    b.foreign = false;
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
    if (format == 0)
        return nullptr;
    Board& b = board();
    std::lock_guard<std::recursive_mutex> guard(b.lock);
    if (!openedByCaller(b))
        return nullptr;
    // When a check fails the block stays the caller's. Null data passes and lists the format
    // without a block.
    auto h = static_cast<HGLOBAL>(data);
    if (h && GlobalFlags(h) == GMEM_INVALID_HANDLE)
        return nullptr;  // not a block of ours
    auto it = b.data.find(format);
    // Setting the same block again must not free it, since the board goes on using it.
    if (it != b.data.end() && it->second != h)
        GlobalFree(it->second);
    b.data[format] = h;
    b.changed = true;
    return data;
}

HANDLE GetClipboardData(UINT format) {
    Board& b = board();
    std::lock_guard<std::recursive_mutex> guard(b.lock);
    if (!openedByCaller(b))
        return nullptr;
    auto it = b.data.find(format);
    if (it != b.data.end())
        return it->second;
    // Another program's data is read on first use and kept until it changes.
    Backend* backend = sys().backend;
    if (!mayBeForeign(b) || !backend)
        return nullptr;
    // Runs under the lock, so clipboard calls on other threads wait for the answer. The block is
    // kept without setting changed, because reading is nothing to announce; a failed read is not
    // kept and is tried again next time.
    HANDLE read = backend->readForeignClipboard(format);
    if (read)
        b.data[format] = static_cast<HGLOBAL>(read);
    return read;
}

// Needs no open clipboard. A format held here is answered without asking the back end.
BOOL IsClipboardFormatAvailable(UINT format) {
    Board& b = board();
    std::lock_guard<std::recursive_mutex> guard(b.lock);
    if (b.data.count(format))
        return TRUE;
    if (mayBeForeign(b) && sys().backend) {
        const std::vector<UINT> offered = sys().backend.load()->foreignClipboardFormats();
        return std::find(offered.begin(), offered.end(), format) != offered.end() ? TRUE : FALSE;
    }
    return FALSE;
}

UINT EnumClipboardFormats(UINT format) {
    Board& b = board();
    std::lock_guard<std::recursive_mutex> guard(b.lock);
    // The given format need not be present: with 1 and 13 held, 0 gives 1, 5 gives 13 and 13 gives
    // 0.
    auto it = b.data.upper_bound(format);
    return it == b.data.end() ? 0 : it->first;
}

int CountClipboardFormats() {
    Board& b = board();
    std::lock_guard<std::recursive_mutex> guard(b.lock);
    return static_cast<int>(b.data.size());
}

HWND GetClipboardOwner() {
    Board& b = board();
    std::lock_guard<std::recursive_mutex> guard(b.lock);
    return b.owner;
}

HWND GetOpenClipboardWindow() {
    Board& b = board();
    std::lock_guard<std::recursive_mutex> guard(b.lock);
    return b.open ? b.openWindow : nullptr;
}

void clipboardWindowGone(HWND hwnd) {
    Board& b = board();
    bool ownerGone = false;
    {
        std::lock_guard<std::recursive_mutex> guard(b.lock);
        // Owner and opener are checked apart, since the window may be either or both.
        if (b.owner == hwnd) {
            b.owner = nullptr;
            ownerGone = true;
        }
        if (b.open && b.openWindow == hwnd) {
            b.open = false;
            b.openWindow = nullptr;
            b.openThread = 0;
        }
    }
    if (ownerGone)
        announceChange();
}

std::vector<UINT> clipboardFormats() {
    Board& b = board();
    std::lock_guard<std::recursive_mutex> guard(b.lock);
    std::vector<UINT> out;
    // Blocks fetched from the program that took the clipboard are not listed as ours.
    if (!b.foreign)
        for (const auto& entry : b.data)
            out.push_back(entry.first);
    return out;
}

// Copies the whole block under the lock, so the result outlives the block. On false, out is
// untouched.
bool clipboardBytes(UINT format, std::vector<unsigned char>* out) {
    Board& b = board();
    std::lock_guard<std::recursive_mutex> guard(b.lock);
    auto it = b.data.find(format);
    if (b.foreign || it == b.data.end() || !it->second)
        return false;
    const std::size_t size = GlobalSize(it->second);
    const auto* bytes = static_cast<const unsigned char*>(GlobalLock(it->second));
    if (!bytes && size)
        return false;
    out->assign(bytes, bytes + size);
    GlobalUnlock(it->second);
    return true;
}

void clipboardTakenByOthers() {
    Board& b = board();
    std::unique_lock<std::recursive_mutex> guard(b.lock);
    // Comes before the owner is cleared, so that the owner is still told. After that foreign stays
    // set until the next EmptyClipboard.
    dropData(b, guard);
    b.owner = nullptr;
    b.foreign = true;
}

UINT RegisterClipboardFormat(const char* name) { return registerName(name); }

int GetClipboardFormatName(UINT format, char* buffer, int size) {
    if (!buffer || size <= 0 || format < 0xC000 || format > 0xFFFF)
        return 0;
    std::string name;
    {
        Names& n = names();
        std::lock_guard<std::mutex> guard(n.lock);
        const std::size_t i = format - 0xC000;
        if (i >= n.byNumber.size())
            return 0;
        name = n.byNumber[i];
    }
    std::size_t count = std::min<std::size_t>(name.size(), static_cast<std::size_t>(size) - 1);
    // name[count] is the first byte left out; if it continues a UTF-8 character, the cut moves
    // back to that character's start. A two-byte character in a buffer of 2 takes count from 1 to
    // 0 instead of leaving half of it.
    if (count < name.size())
        while (count > 0 && (static_cast<unsigned char>(name[count]) & 0xC0) == 0x80)
            --count;
    std::memcpy(buffer, name.data(), count);
    buffer[count] = 0;
    return static_cast<int>(count);
}

UINT RegisterWindowMessage(const char* name) { return registerName(name); }

}  // namespace win
