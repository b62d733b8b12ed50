/*
 * Turns a PNG stream into a 32-bit DIB section held by the bitmap object. The file and resource
 * loaders only open their source and pass it to LoadFromStream, which has DecodePng produce
 * tightly packed RGB or RGBA rows and then reorders them into the DIB. Decoding runs in three
 * layers: DecodePng owns the libpng structures, decodeWithJump sets the point errors return to,
 * and decodeSteps makes the calls. A failure in any layer becomes a plain false, with the output
 * reset once decoding has begun.
 */
#include "toolkit/common/images/GraphicBitmapPng.h"

#include "platform/gdi/images/Dib.h"
#include "platform/mfc/files/CFile.h"
#include "platform/mfc/files/CFileException.h"
#include "platform/mfc/files/CMemFile.h"
#include "toolkit/common/images/PngCallbacks.h"

#include <csetjmp>
#include <cstring>
#include <new>

namespace VNT {

using namespace win;

namespace {

// libpng's own checks refuse wider or taller images and larger chunks.
constexpr png_uint_32 kMaxSide = 16384;
constexpr png_alloc_size_t kMaxChunk = 8u << 20;

void ignoreWarning(png_structp, png_const_charp) {}

// Lives in DecodePng's frame, above the setjmp, so the vector and the libpng pointers survive an
// error jump and are still released normally.
struct DecodeState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    CFile* file = nullptr;
    CSTKGraphicBitmapPng::Decoded* out = nullptr;
    std::vector<png_bytep> rows;
};

// The decode proper. Any libpng error jumps from inside it back to
// decodeWithJump, so it keeps no local that needs destroying: everything
// it makes lives in the state.
bool decodeSteps(DecodeState* s) {
    png_structp png = s->png;
    png_infop info = s->info;
    png_set_read_fn(png, s->file, &STKPngReadData);
    // DecodePng has already consumed the 8 signature bytes, so libpng must be told not to expect
    // them again.
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);

    const int bitDepth = png_get_bit_depth(png, info);
    const int colorType = png_get_color_type(png, info);
    if (bitDepth == 16)
        png_set_strip_16(png);
    // Brings palette and low-depth images to 8 bits per channel and turns tRNS transparency into a
    // real alpha channel. Together with the gray conversion below, this leaves just 3 or 4
    // channels.
    if (colorType == PNG_COLOR_TYPE_PALETTE || bitDepth < 8 || png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_expand(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // An image with a background colour is blended onto it and loses its alpha, so it ends with 3
    // channels and IsAlphaPng answers FALSE even if the file had transparency.
    png_color_16p background = nullptr;
    if (png_get_bKGD(png, info, &background) && background) {
        png_set_background(png, background, PNG_BACKGROUND_GAMMA_FILE, 1, 1.0);
        s->out->background = RGB(background->red & 0xFF, background->green & 0xFF, background->blue & 0xFF);
    }
    double gamma = 0;
    if (png_get_gAMA(png, info, &gamma))
        png_set_gamma(png, 2.2, gamma);
    // Applies the transformations to the info structure; the channel count and row size read
    // before this call would describe the stored format instead.
    png_read_update_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int channels = png_get_channels(png, info);
    const png_size_t rowBytes = png_get_rowbytes(png, info);
    // The product is taken in 64 bits so it cannot wrap. 4096 by 4096 gives exactly 64 MiB and
    // passes, while 16384 by 16384, within the side limit, needs 1 GiB and is refused. The row
    // size test guarantees unpadded rows, which the copy in LoadFromStream relies on.
    if (width == 0 || height == 0 || (channels != 3 && channels != 4) ||
        std::uint64_t(width) * height * 4 > CSTKGraphicBitmapPng::kMaxPngBytes ||
        rowBytes != png_size_t(width) * png_size_t(channels))
        return false;
    s->out->pixels.resize(rowBytes * height);
    s->rows.resize(height);
    // The row pointers are taken after the resize and stay valid because pixels does not grow
    // again.
    for (png_uint_32 y = 0; y < height; ++y)
        s->rows[y] = s->out->pixels.data() + rowBytes * y;
    png_read_image(png, s->rows.data());
    png_read_end(png, nullptr);
    s->out->width = width;
    s->out->height = height;
    s->out->channels = channels;
    return true;
}

// The frame that calls setjmp must still be active when libpng jumps, so the steps run as a call
// from here.
bool decodeWithJump(DecodeState* s) {
    if (setjmp(png_jmpbuf(s->png)))
        return false;
    return decodeSteps(s);
}

}  // namespace

bool CSTKGraphicBitmapPng::DecodePng(CFile& file, Decoded* out) {
    png_byte signature[8];
    try {
        if (file.Read(signature, 8) != 8)
            return false;
    } catch (CException* e) {
        e->Delete();
        return false;
    }
    if (png_sig_cmp(signature, 0, 8) != 0)
        return false;

    DecodeState state;
    state.file = &file;
    state.out = out;
    state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &STKPngError, &ignoreWarning);
    if (!state.png)
        return false;
    state.info = png_create_info_struct(state.png);
    bool ok = false;
    if (state.info) {
        png_set_user_limits(state.png, kMaxSide, kMaxSide);
        png_set_chunk_malloc_max(state.png, kMaxChunk);
        // Chunks whose data the loader never uses are skipped, never
        // buffered: the library sizes their buffers from the stored length,
        // so a damaged one would ask for gigabytes up front.
        static const png_byte skipped[] = "sPLT\0iCCP\0tEXt\0zTXt\0iTXt\0pCAL\0sCAL\0eXIf\0hIST";
        png_set_keep_unknown_chunks(state.png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
        // Each entry takes 5 bytes, four letters and a zero. The literal's own terminator
        // completes the last one, so 45 / 5 gives 9 names.
        png_set_keep_unknown_chunks(state.png, PNG_HANDLE_CHUNK_NEVER, skipped, int(sizeof skipped / 5));
        // The vectors in decodeSteps can throw when memory runs out; catching it here lets the
        // libpng structures below still be destroyed.
        try {
            ok = decodeWithJump(&state);
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    png_destroy_read_struct(&state.png, state.info ? &state.info : nullptr, nullptr);
    if (!ok)
        *out = Decoded();
    return ok;
}

BOOL CSTKGraphicBitmapPng::LoadFromStream(CFile& file) {
    DeleteObject();
    m_bAlpha = FALSE;
    Decoded decoded;
    if (!DecodePng(file, &decoded))
        return FALSE;
    BITMAPINFO header;
    header.bmiHeader.biWidth = static_cast<LONG>(decoded.width);
    // A negative height makes the DIB top-down, matching PNG row order, so the copy below runs
    // straight through without flipping rows.
    header.bmiHeader.biHeight = -static_cast<LONG>(decoded.height);
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = 32;
    header.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &header, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dib || !bits)
        return FALSE;
    auto* to = static_cast<std::uint8_t*>(bits);
    const std::uint8_t* from = decoded.pixels.data();
    const std::size_t count = std::size_t(decoded.width) * decoded.height;
    // Swaps red and blue for the DIB's byte order. At 4 bytes per pixel DIB rows have no padding,
    // so both pointers simply advance: an RGB pixel 10, 20, 30 is stored as 30, 20, 10, 0.
    for (std::size_t i = 0; i < count; ++i, to += 4, from += decoded.channels) {
        to[0] = from[2];
        to[1] = from[1];
        to[2] = from[0];
        to[3] = decoded.channels == 4 ? from[3] : 0;
    }
    // Until Attach succeeds the DIB has no owner, so it is deleted here; the global function is
    // named explicitly because the member DeleteObject would act on the held bitmap.
    if (!Attach(dib)) {
        ::win::DeleteObject(dib);
        return FALSE;
    }
    m_bAlpha = decoded.channels == 4 ? TRUE : FALSE;
    return TRUE;
}

BOOL CSTKGraphicBitmapPng::LoadFromFile(const char* path) {
    // Cleared here as well as in LoadFromStream, so a path that cannot be opened also leaves no
    // old bitmap behind.
    DeleteObject();
    m_bAlpha = FALSE;
    CFile file;
    if (!path || !file.Open(path, CFile::modeRead | CFile::shareDenyWrite))
        return FALSE;
    return LoadFromStream(file);
}

BOOL CSTKGraphicBitmapPng::LoadFromResource(HINSTANCE module, HRSRC resource) {
    DeleteObject();
    m_bAlpha = FALSE;
    if (!resource)
        return FALSE;
    HGLOBAL loaded = LoadResource(module, resource);
    void* bytes = loaded ? LockResource(loaded) : nullptr;
    const DWORD size = SizeofResource(module, resource);
    if (!bytes || size <= 9)
        return FALSE;
    CMemFile file(static_cast<BYTE*>(bytes), size);
    return LoadFromStream(file);
}

}  // namespace VNT
