/*
 * Turns resource bytes into bitmaps, icons and cursors. The Load functions settle the size and
 * whether the handle is shared, then leave the work to makeImage. A bitmap is decoded straight
 * from its one resource, while an icon or cursor takes two: a group directory, from which an image
 * id is picked, and then the image with that id. Shared requests go through one mutex-guarded map
 * that is never emptied, so a repeated request gets the handle made first.
 */
#include "platform/res/ImageResources.h"

#include "platform/gdi/images/Dib.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/res/Resources.h"
#include "platform/res/layouts/DibResource.h"
#include "platform/res/layouts/IconDirectory.h"
#include "platform/window/SystemTables.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

namespace win {

namespace {

constexpr DWORD kIconFormatVersion = 0x30000;

// Bitmap files are read whole; this bounds the allocation (a 4096 x 4096
// image of 32 bits per pixel and room for its headers).
constexpr std::uintmax_t kMaxBitmapFile = std::uintmax_t(kDibResourceMaxSide) * kDibResourceMaxSide * 4 + 65536;

HBITMAP bitmapFrom(const DibResource& dib) {
    BITMAPINFO info;
    info.bmiHeader.biWidth = dib.width;
    info.bmiHeader.biHeight = dib.height;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits)
        return nullptr;
    auto* rows = static_cast<std::uint32_t*>(bits);
    // The section is bottom-up while the decoded pixels start with the top row, so row y is copied
    // to height - 1 - y: of 3 rows, 0 goes to 2 and 2 to 0. Rows of 32-bit pixels need no padding,
    // which makes each exactly width * 4 bytes.
    for (int y = 0; y < dib.height; ++y)
        std::memcpy(rows + std::size_t(dib.height - 1 - y) * std::size_t(dib.width),
                    &dib.pixels[std::size_t(y) * std::size_t(dib.width)], std::size_t(dib.width) * 4);
    return bitmap;
}

// The group's best image, made at (cx, cy) (0: its own size).
HICON iconFrom(HINSTANCE module, const char* name, bool icon, int lookupCx, int lookupCy, int cx, int cy) {
    const char* groupType = icon ? RT_GROUP_ICON : RT_GROUP_CURSOR;
    const HINSTANCE holder = resourceModuleFor(module, name, groupType);
    const HRSRC group = holder ? FindResource(holder, name, groupType) : nullptr;
    if (!group)
        return nullptr;
    const auto* dir = static_cast<const BYTE*>(LockResource(LoadResource(holder, group)));
    // The lookup size only picks the entry; cx and cy go to the creation call below. An id of 0
    // means the directory gave no image, and nothing more is looked up.
    const int id = LookupIconIdFromDirectoryEx(dir, SizeofResource(holder, group), icon, lookupCx, lookupCy, 0);
    // The image lives in the module of its group: image ids are per module.
    const HRSRC image = id ? FindResource(holder, MAKEINTRESOURCE(unsigned(id)), icon ? RT_ICON : RT_CURSOR) : nullptr;
    if (!image)
        return nullptr;
    const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(holder, image)));
    return CreateIconFromResourceEx(bytes, SizeofResource(holder, image), icon ? TRUE : FALSE, kIconFormatVersion, cx,
                                    cy, 0);
}

// Shared handles, one per module, type, name and size.
using SharedKey = std::tuple<HINSTANCE, UINT, std::string, int, int>;

// Gives names that the resource search treats alike the same key: the number 101 and "#101" both
// become "#101", "logo" and "Logo" both "LOGO". The number test comes first because such a pointer
// has no text to read.
std::string nameKey(const char* name) {
    if (IS_INTRESOURCE(name))
        return "#" + std::to_string(reinterpret_cast<std::uintptr_t>(name));
    std::string upper = name;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

// Answers the stored handle for the key or makes and stores one. The key holds the module and size
// as requested, so asking for size 0 and naming the same size outright are separate entries. A
// failed make is not stored, and the next call tries again.
HANDLE shared(HINSTANCE module, const char* name, UINT type, int cx, int cy,
              HANDLE (*make)(HINSTANCE, const char*, UINT, int, int)) {
    static std::mutex lock;
    // Allocated once and never deleted, so no destructor takes the map away from code that still
    // runs at exit.
    static auto* handles = new std::map<SharedKey, HANDLE>;
    const SharedKey key{module, type, nameKey(name), cx, cy};
    {
        std::lock_guard<std::mutex> hold(lock);
        auto it = handles->find(key);
        if (it != handles->end())
            return it->second;
    }
    // Made without the lock, so decoding does not hold up other threads. If two threads make the
    // same key, emplace keeps the first entry and both callers receive that handle.
    HANDLE made = make(module, name, type, cx, cy);
    if (!made)
        return nullptr;
    std::lock_guard<std::mutex> hold(lock);
    return handles->emplace(key, made).first->second;
}

// Has the signature shared() expects of its maker. For a bitmap cx and cy are ignored: it keeps
// the size of its resource.
HANDLE makeImage(HINSTANCE module, const char* name, UINT type, int cx, int cy) {
    if (type == IMAGE_BITMAP) {
        const BYTE* bytes = nullptr;
        DWORD size = 0;
        DibResource dib;
        return findResourceBytes(module, name, RT_BITMAP, &bytes, &size) && readDibResource(bytes, size, &dib)
                   ? bitmapFrom(dib)
                   : nullptr;
    }
    const bool icon = type == IMAGE_ICON;
    // A size of 0 asks for the image's own size; the image is chosen as for
    // the system's size.
    const int lookupCx = cx > 0 ? cx : GetSystemMetrics(icon ? SM_CXICON : SM_CXCURSOR);
    const int lookupCy = cy > 0 ? cy : GetSystemMetrics(icon ? SM_CYICON : SM_CYCURSOR);
    // A size of 0 or less goes on as 0. With a system icon width of 32, a request for 0 picks the
    // entry as for 32 but creates it with 0.
    return iconFrom(module, name, icon, lookupCx, lookupCy, cx > 0 ? cx : 0, cy > 0 ? cy : 0);
}

HBITMAP loadBitmapFile(const char* path) {
    std::error_code error;
    // The size is checked before anything is allocated, and the error_code form reports a missing
    // file without throwing.
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > kMaxBitmapFile)
        return nullptr;
    std::ifstream in(path, std::ios::binary);
    std::vector<char> data(static_cast<std::size_t>(size));
    // A file that became shorter since its size was taken fails here, because read must deliver
    // every byte asked for.
    if (!in || !in.read(data.data(), static_cast<std::streamsize>(data.size())))
        return nullptr;
    DibResource dib;
    return readBitmapFile(reinterpret_cast<const BYTE*>(data.data()), data.size(), &dib) ? bitmapFrom(dib) : nullptr;
}

}  // namespace

HBITMAP LoadBitmap(HINSTANCE module, const char* name) {
    return static_cast<HBITMAP>(makeImage(module, name, IMAGE_BITMAP, 0, 0));
}

HANDLE LoadImage(HINSTANCE module, const char* name, UINT type, int cx, int cy, UINT flags) {
    if (!name || type > IMAGE_CURSOR)
        return nullptr;
    // Handled before sharing, so LR_SHARED has no effect on files and each call makes a new
    // bitmap. A numeric name cannot be a path and is refused.
    if (flags & LR_LOADFROMFILE)
        return type == IMAGE_BITMAP && !IS_INTRESOURCE(name) ? loadBitmapFile(name) : nullptr;
    // Only the sides that are 0 are replaced, so 16 by 0 keeps its 16. This must precede the
    // shared lookup, where the final size is part of the key.
    if (type != IMAGE_BITMAP && (flags & LR_DEFAULTSIZE)) {
        if (cx == 0)
            cx = GetSystemMetrics(type == IMAGE_ICON ? SM_CXICON : SM_CXCURSOR);
        if (cy == 0)
            cy = GetSystemMetrics(type == IMAGE_ICON ? SM_CYICON : SM_CYCURSOR);
    }
    if (flags & LR_SHARED)
        return shared(module, name, type, cx, cy, &makeImage);
    return makeImage(module, name, type, cx, cy);
}

HCURSOR LoadCursor(HINSTANCE module, const char* name) {
    // Without a module the name's pointer value itself is passed on as the system cursor's
    // identifier; it is not read as text.
    if (!module)
        return LoadCursor(module, reinterpret_cast<HCURSOR>(const_cast<char*>(name)));
    return static_cast<HCURSOR>(shared(module, name, IMAGE_CURSOR, 0, 0, &makeImage));
}

HICON LoadIcon(HINSTANCE module, const char* name) {
    if (!module)
        return nullptr;
    // Uses the system icon size, where LoadCursor passes 0. The key is thus the one LoadImage
    // builds for LR_SHARED with LR_DEFAULTSIZE and no size.
    return static_cast<HICON>(
        shared(module, name, IMAGE_ICON, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), &makeImage));
}

int LookupIconIdFromDirectoryEx(const BYTE* directory, DWORD size, BOOL icon, int cx, int cy, UINT flags) {
    std::vector<IconDirectoryEntry> entries;
    if (!readIconDirectory(directory, size, icon != FALSE, &entries) || entries.empty())
        return 0;
    // Each missing side is filled by itself: without LR_DEFAULTSIZE, 0 by 16 against a first entry
    // of 32 by 32 becomes 32 by 16.
    if (cx == 0 || cy == 0) {
        if (flags & LR_DEFAULTSIZE) {
            cx = cx ? cx : GetSystemMetrics(icon ? SM_CXICON : SM_CXCURSOR);
            cy = cy ? cy : GetSystemMetrics(icon ? SM_CYICON : SM_CYCURSOR);
        } else {
            cx = cx ? cx : entries.front().width;
            cy = cy ? cy : entries.front().height;
        }
    }
    // The result is used as an index, so the list must not be empty; the check at the top ensures
    // that.
    return entries[static_cast<std::size_t>(bestIconEntry(entries, cx, cy))].id;
}

int LookupIconIdFromDirectoryEx(const BYTE* directory, BOOL icon, int cx, int cy, UINT flags) {
    const DWORD size = resourceBytesFrom(directory);
    return size ? LookupIconIdFromDirectoryEx(directory, size, icon, cx, cy, flags) : 0;
}

int LookupIconIdFromDirectory(const BYTE* directory, BOOL icon) {
    return LookupIconIdFromDirectoryEx(directory, icon, 0, 0, LR_DEFAULTSIZE);
}

}  // namespace win
