// Persistence of icon sets: every set or one command's icons through the
// property exchange, each icon's pixels in its archive form, and one
// command's icons on the clipboard as a binary archive.
//
// Stored bitmaps are outside data: their header length, size, bit count and
// pixel count are checked against the bytes present before anything is
// allocated, and a bad record fails that icon's data (its images stay
// empty), never the process.
#include "toolkit/common/images/ImageManager.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/archive/CArchive.h"
#include "platform/mfc/archive/CArchiveException.h"
#include "platform/mfc/files/CMemFile.h"
#include "platform/win/GlobalMemory.h"
#include "platform/window/Clipboard.h"
#include "toolkit/common/images/ImageHelpers.h"
#include "toolkit/common/persist/PropExchangeArchive.h"

#include <cstdlib>
#include <cstring>

namespace VNT {

using namespace win;

namespace {

// Written with each icon set and compared on loading to recognise the data.
constexpr const char* kCheckSum = "CSTKImageManagerIcons";
constexpr int kIconSchema = 32;
// 64 MiB, exactly what the largest accepted bitmap needs: 4096 * 4096 pixels of 4 bytes.
constexpr std::uint64_t kMaxPixelBytes = 64u << 20;

// Low byte first whatever the machine's byte order: 40 in 4 bytes is written as 40, 0, 0, 0.
// getWord reverses it.
void putWord(std::vector<BYTE>& out, DWORD v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(BYTE(v >> (8 * i)));
}

DWORD getWord(const BYTE* p, int bytes) {
    DWORD v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= DWORD(p[i]) << (8 * i);
    return v;
}

// Bytes per row, rounded up to a multiple of 4 as DIB rows require: 15 pixels of 24 bits are 45
// bytes and take 48; 33 pixels of 1 bit take 8.
std::size_t strideOf(long long width, int bits) { return std::size_t((width * bits + 31) / 32 * 4); }

// Header (40 bytes and a colour table of 3 entries), then the pixels as the
// bitmap's own format gives them: 1 bit for a monochrome bitmap, else 32.
void writeBitmap(CArchive& ar, HBITMAP bitmap) {
    BITMAP bm;
    if (!bitmap || !GetObject(bitmap, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight == 0) {
        // A single count of 0 stands for the whole record; readBitmap returns null on it without
        // looking for a pixel count.
        ar.WriteCount(0);
        return;
    }
    const int bits = bm.bmBitsPixel == 1 ? 1 : 32;
    const int height = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
    BITMAPINFO info;
    info.bmiHeader.biWidth = bm.bmWidth;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biBitCount = WORD(bits);
    info.bmiHeader.biSizeImage = DWORD(strideOf(bm.bmWidth, bits) * height);
    if (bits == 1)
        info.bmiColors[1] = RGBQUAD{255, 255, 255, 0};
    // Pixels are fetched before anything is written, so a failed read can still be stored as an
    // empty record.
    std::vector<BYTE> pixels(info.bmiHeader.biSizeImage);
    HDC dc = CreateCompatibleDC(nullptr);
    const int lines = GetDIBits(dc, bitmap, 0, UINT(height), pixels.data(), &info, DIB_RGB_COLORS);
    DeleteDC(dc);
    if (lines != height) {
        ar.WriteCount(0);
        return;
    }
    const BITMAPINFOHEADER& h = info.bmiHeader;
    std::vector<BYTE> header;
    putWord(header, 40, 4);
    putWord(header, DWORD(h.biWidth), 4);
    putWord(header, DWORD(h.biHeight), 4);
    putWord(header, h.biPlanes, 2);
    putWord(header, h.biBitCount, 2);
    putWord(header, h.biCompression, 4);
    putWord(header, h.biSizeImage, 4);
    header.resize(header.size() + 16, 0);  // resolution and colour counts
    // The table has three entries in each record, used or not, so the header is 40 + 12 = 52 bytes
    // for both formats. Just the first two carry colours, and only for 1-bit bitmaps.
    for (int i = 0; i < 3; ++i) {
        const RGBQUAD q = i < 2 && bits == 1 ? info.bmiColors[i] : RGBQUAD{};
        header.insert(header.end(), {q.rgbBlue, q.rgbGreen, q.rgbRed, q.rgbReserved});
    }
    ar.WriteCount(header.size());
    ar.Write(header.data(), UINT(header.size()));
    ar.WriteCount(pixels.size());
    ar.Write(pixels.data(), UINT(pixels.size()));
}

[[noreturn]] void badData() { AfxThrowArchiveException(CArchiveException::genericException); }

// Null for a count of 0 (header or pixels); throws for a malformed record.
HBITMAP readBitmap(CArchive& ar, BYTE** bitsOut) {
    const std::uint64_t headerLength = ar.ReadCount();
    if (headerLength == 0)
        return nullptr;
    // The upper limit leaves room for a colour table of 256 entries. The lower one makes the fixed
    // offsets read below valid.
    if (headerLength < 40 || headerLength > 40 + 256 * 4)
        badData();
    ar.RequireBytes(headerLength);
    std::vector<BYTE> header(headerLength);
    ar.Read(header.data(), UINT(headerLength));
    const std::uint64_t pixelCount = ar.ReadCount();
    if (pixelCount == 0)
        return nullptr;
    ar.RequireBytes(pixelCount);
    if (pixelCount > kMaxPixelBytes)
        badData();
    // Widened from LONG so that negating the smallest 32-bit height can't overflow.
    const long long width = LONG(getWord(&header[4], 4));
    long long height = LONG(getWord(&header[8], 4));
    const int bits = int(getWord(&header[14], 2));
    if (height < 0)
        height = -height;
    if (getWord(&header[0], 4) < 40 || width <= 0 || height <= 0 || width > 4096 || height > 4096 ||
        (bits != 1 && bits != 24 && bits != 32) || getWord(&header[16], 4) != BI_RGB)
        badData();
    // The range check has passed, so this product is at most 64 MiB.
    const std::size_t needed = strideOf(width, bits) * std::size_t(height);
    if (pixelCount < needed)
        badData();  // fewer pixels than the header promises
    // All stored bytes are read, even beyond `needed`, so that the archive stands at the next
    // record afterwards.
    std::vector<BYTE> pixels(pixelCount);
    ar.Read(pixels.data(), UINT(pixelCount));

    BITMAPINFO info;
    info.bmiHeader.biWidth = LONG(width);
    info.bmiHeader.biHeight = LONG(height);
    info.bmiHeader.biBitCount = WORD(bits);
    info.bmiHeader.biSizeImage = DWORD(needed);
    if (bits == 1 && headerLength >= 48) {
        // The table starts where the header's own size field says, if 8 bytes remain there, else
        // at 40. For a 52-byte header with size field 40, 40 <= 44 holds and the table is at 40.
        const BYTE* table = &header[getWord(&header[0], 4) <= headerLength - 8 ? getWord(&header[0], 4) : 40];
        for (int i = 0; i < 2; ++i)
            info.bmiColors[i] = RGBQUAD{table[i * 4], table[i * 4 + 1], table[i * 4 + 2], 0};
    } else if (bits == 1) {
        info.bmiColors[1] = RGBQUAD{255, 255, 255, 0};
    }
    BYTE* dibBits = nullptr;
    // Pixels of 24 bits also go into a 32-bit section, converted by SetDIBits. For 1 bit there is
    // no section, so dibBits stays null.
    HBITMAP bitmap = bits == 1 ? CreateBitmap(int(width), int(height), 1, 1, nullptr)
                               : STKCreateDIBSection32(nullptr, int(width), int(height), &dibBits);
    if (!bitmap)
        badData();
    HDC dc = CreateCompatibleDC(nullptr);
    const int lines = SetDIBits(dc, bitmap, 0, UINT(height), pixels.data(), &info, DIB_RGB_COLORS);
    DeleteDC(dc);
    if (lines != int(height)) {
        // badData throws, so the bitmap has to be released first.
        DeleteObject(bitmap);
        badData();
    }
    if (bitsOut)
        *bitsOut = dibBits;
    return bitmap;
}

}  // namespace

// An image is two bitmap records in a row: pixels and mask for an icon, pixels and an empty record
// for an alpha bitmap, two empty ones for nothing. Both branches must keep to this pair, or the
// images after it are read from the wrong place.
void CSTKImageManagerIcon::serializeImage(CSTKImageManagerIconImage& image, CArchive& ar, int schema) {
    if (ar.IsStoring()) {
        CSTKImageManagerIconImage copy;  // handles of its own
        copy.CopyFrom(image);
        // Alpha pixels are stored premultiplied, which loading relies on for schemas above 24. For
        // an icon this does nothing.
        copy.PreMultiply();
        ICONINFO info;
        if (copy.IsEmpty()) {
            ar.WriteCount(0);
            ar.WriteCount(0);
        } else if (copy.GetBitmap()) {
            writeBitmap(ar, copy.GetBitmap());
            ar.WriteCount(0);
        } else if (copy.GetIconHandle() && GetIconInfo(copy.GetIconHandle(), &info)) {
            // An icon without a colour bitmap is stored as empty.
            if (info.hbmColor) {
                writeBitmap(ar, info.hbmColor);
                writeBitmap(ar, info.hbmMask);
            } else {
                ar.WriteCount(0);
                ar.WriteCount(0);
            }
            if (info.hbmColor)
                DeleteObject(info.hbmColor);
            if (info.hbmMask)
                DeleteObject(info.hbmMask);
        } else {
            ar.WriteCount(0);
            ar.WriteCount(0);
        }
        return;
    }
    BYTE* bits = nullptr;
    HBITMAP first = readBitmap(ar, &bits);
    HBITMAP second = nullptr;
    try {
        second = readBitmap(ar, nullptr);
    } catch (...) {
        // `first` is a bare handle that nobody else would release when the second record is
        // malformed.
        if (first)
            DeleteObject(first);
        throw;
    }
    CSTKImageManagerIconImage loaded;
    if (first && second) {
        BITMAP bm;
        GetObject(first, sizeof bm, &bm);
        // A one-image list joins colour and mask into an icon. The icon is separate from the list
        // and both bitmaps, so these can go at once, and `loaded` owns it.
        HIMAGELIST list =
            ImageList_Create(bm.bmWidth, bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight, ILC_COLOR24 | ILC_MASK, 1, 1);
        if (list) {
            if (ImageList_Add(list, first, second) == 0)
                if (HICON icon = ImageList_GetIcon(list, 0, ILD_NORMAL))
                    loaded.SetIcon(icon);
            ImageList_Destroy(list);
        }
        DeleteObject(first);
        DeleteObject(second);
    } else if (first) {
        loaded.SetBitmap(first);
        // Setting the pointer keeps PreMultiply from multiplying again. Pixels of older schemas
        // are multiplied when first needed.
        if (schema > 24)
            loaded.m_pBits = bits;  // stored premultiplied already
    } else if (second) {
        // A mask without colours makes no image.
        DeleteObject(second);
    }
    // CopyFrom rather than a handover, so that the picture can land in the strip of the target's
    // manager. An empty `loaded` clears the target.
    image.CopyFrom(loaded);
}

// The width isn't in this stream; it comes from the constructor, and DoPropExchange stores it
// beside the data. Generated images aren't stored either, as they can be made again.
void CSTKImageManagerIcon::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << LONG(m_nHeight) << LONG(kIconSchema);
        serializeImage(m_imgNormal, ar, kIconSchema);
        serializeImage(m_imgDisabled, ar, kIconSchema);
        serializeImage(m_imgHot, ar, kIconSchema);
        serializeImage(m_imgChecked, ar, kIconSchema);
        serializeImage(m_imgPressed, ar, kIconSchema);
        return;
    }
    LONG height = 0, schema = 0;
    ar >> height >> schema;
    m_nHeight = height;
    Clear(TRUE);
    // The normal image first: the others are stored after it.
    CSTKImageManagerIconImage* images[] = {&m_imgNormal, &m_imgDisabled, &m_imgHot, &m_imgChecked, &m_imgPressed};
    // Older schemas hold fewer images, and reading more would run into the data that follows.
    // Schema 10 has four: normal, disabled, hot and checked.
    const int present = schema > 16 ? 5 : schema > 7 ? 4 : 3;
    for (int i = 0; i < present; ++i)
        serializeImage(*images[i], ar, schema);
    if (m_pIconSet)
        m_pIconSet->RefreshAll();
}

// Loading replaces all the sets. Each section holds the command's id, followed by what the
// overload for one command reads or writes.
void CSTKImageManager::DoPropExchange(CSTKPropExchange* px) {
    if (!px)
        return;
    if (px->IsLoading())
        RemoveAll();
    CSTKPropExchangeEnumerator* items = px->GetEnumerator("IconSet");
    if (px->IsLoading()) {
        for (std::uintptr_t pos = items->GetPosition(0); pos;) {
            CSTKPropExchangeSection section(items->GetNext(pos));
            int id = 0;
            PX_Int(section.get(), "Id", id, 0);
            DoPropExchange(UINT(id), section.get());
        }
    } else {
        std::uintptr_t pos = items->GetPosition(DWORD(m_mapImages.size()));
        // The ids are copied out first, so the loop doesn't walk the map while the nested calls
        // work on the sets.
        std::vector<UINT> ids;
        for (const auto& [id, set] : m_mapImages)
            ids.push_back(id);
        for (std::size_t i = 0; i < ids.size() && pos; ++i) {
            CSTKPropExchangeSection section(items->GetNext(pos));
            int id = int(ids[i]);
            PX_IntNoDefault(section.get(), "Id", id);
            DoPropExchange(ids[i], section.get());
        }
    }
    delete items;
}

void CSTKImageManager::DoPropExchange(UINT id, CSTKPropExchange* px) {
    if (!px)
        return;
    // Keeps the counter at or above the ids exchanged, so a pasted set gets a new number: after
    // ids 100 and 250 the next is 251.
    if (m_nCustomID < id)
        m_nCustomID = id;
    CString check(kCheckSum);
    PX_String(px, "CheckSum", check, kCheckSum);
    if (px->IsLoading()) {
        // Checked before the set is looked up, so foreign data doesn't cost the command its
        // present icons.
        if (check.str() != kCheckSum)
            AfxThrowArchiveException(CArchiveException::badClass);
        CSTKImageManagerIconSet* set = GetIconSet(id);
        if (set) {
            // An existing set is emptied but kept, so pointers to it stay valid and old widths
            // don't mix with the loaded ones.
            set->RemoveAll();
        } else {
            set = new CSTKImageManagerIconSet(id, this);
            m_mapImages[id] = set;
        }
        CSTKPropExchangeEnumerator* items = px->GetEnumerator("Icon");
        try {
            for (std::uintptr_t pos = items->GetPosition(0); pos;) {
                CSTKPropExchangeSection section(items->GetNext(pos));
                int width = 16;
                PX_Int(section.get(), "Width", width, 16);
                // The icon gets the set for the sake of its manager, but joins the map only once
                // its data is read. AddIcon takes over the reference from `new`, and a later icon
                // of the same width replaces an earlier one.
                auto* icon = new CSTKImageManagerIcon(id, width, 15, set);
                PX_Serialize(section.get(), "Data", icon);
                set->AddIcon(icon);
            }
        } catch (...) {
            // Icons added so far stay in the set; the caller decides what happens to them.
            delete items;
            throw;
        }
        delete items;
        return;
    }
    CSTKImageManagerIconSet* set = GetIconSet(id);
    CSTKPropExchangeEnumerator* items = px->GetEnumerator("Icon");
    // When storing, the enumerator is told the number of icons beforehand. A command without a set
    // is stored with a count of 0.
    std::uintptr_t pos = items->GetPosition(set ? DWORD(set->GetIcons().size()) : 0);
    if (set) {
        for (const auto& [width, icon] : set->GetIcons()) {
            if (!pos)
                break;
            CSTKPropExchangeSection section(items->GetNext(pos));
            int stored = int(width);
            PX_IntNoDefault(section.get(), "Width", stored);
            PX_Serialize(section.get(), "Data", icon);
        }
    }
    delete items;
}

void CSTKImageManager::Serialize(CArchive& ar) {
    CSTKPropExchangeArchive px(ar);
    DoPropExchange(&px);
}

// The clipboard must be open already, as SetClipboardData needs it and it isn't opened here. The
// command's id isn't written, so pasting can give the icons a new one.
BOOL CSTKImageManager::CopyIconsToClipboard(UINT id) {
    if (!STKIconClipboardFormat)
        return FALSE;
    CMemFile file(1024);
    std::size_t size = 0;
    {
        CArchive ar(&file, CArchive::store, 4096);
        CSTKPropExchangeArchive px(ar);
        DoPropExchange(id, &px);
        // Without the flush, bytes still in the archive's buffer would be missing from the file
        // and from its position, which serves as the size.
        ar.Flush();
        size = std::size_t(file.GetPosition());
    }
    // At least one byte, because GlobalAlloc gives an already discarded block for a movable size
    // of 0.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size ? size : 1);
    if (!block)
        return FALSE;
    // Detach hands the file's buffer over to this function, hence the free below.
    BYTE* data = file.Detach();
    std::memcpy(GlobalLock(block), data, size);
    GlobalUnlock(block);
    std::free(data);
    // On success the system owns the block, so it is freed here only on failure.
    if (!SetClipboardData(STKIconClipboardFormat, block)) {
        GlobalFree(block);
        return FALSE;
    }
    return TRUE;
}

UINT CSTKImageManager::PasteIconsFromClipboard() {
    if (!STKIconClipboardFormat)
        return 0;
    HANDLE block = GetClipboardData(STKIconClipboardFormat);
    if (!block)
        return 0;
    const auto* data = static_cast<const BYTE*>(GlobalLock(block));
    // GlobalSize may be larger than what was copied; loading stops after the last icon and ignores
    // the rest.
    const std::size_t size = GlobalSize(block);
    const UINT id = data ? PasteIconsFromData(data, size) : 0;
    // The block belongs to the clipboard, so it is unlocked but not freed.
    GlobalUnlock(block);
    return id;
}

// Answers the new command id, or 0 on failure. The size has to fit the UINT that CMemFile takes.
UINT CSTKImageManager::PasteIconsFromData(const BYTE* data, std::size_t size) {
    if (!data || size == 0 || size > 0xFFFFFFFFu)
        return 0;
    // A failed paste uses up its number too, as the counter isn't set back.
    const UINT id = ++m_nCustomID;
    std::vector<BYTE> copy(data, data + size);
    CMemFile file(copy.data(), UINT(copy.size()));
    try {
        CArchive ar(&file, CArchive::load, 4096);
        CSTKPropExchangeArchive px(ar);
        DoPropExchange(id, &px);
    } catch (CException* e) {
        // MFC exceptions are thrown as pointers and have to be deleted by whoever catches them.
        e->Delete();
        RemoveIcon(id);  // nothing half-read stays behind
        return 0;
    }
    return id;
}

}  // namespace VNT
