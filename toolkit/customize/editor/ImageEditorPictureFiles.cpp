/*
 * Decodes GIF and JPEG bytes held in memory into rows of 0xAARRGGBB pixels, and resizes such
 * pictures. The GIF path walks the blocks with a bounds-checked cursor up to the first image,
 * joins its data, expands the LZW codes to colour indexes and maps these through the colour table
 * onto the screen area. The JPEG path leaves decoding to libjpeg and turns its fatal errors into a
 * jump back to the reader. Both readers check the size against kSTKMaxBitmapPixels before they
 * allocate pixels, and write to the output only after decoding has succeeded.
 */
#include "toolkit/customize/editor/ImageEditorPictureFiles.h"

#include "toolkit/common/images/ImageHelpers.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>

namespace VNT {

namespace {

// The parameters are long long so the product cannot overflow for the 16-bit GIF sides: 65535 x
// 65535 is already too large for a 32-bit int.
bool filePictureSizeAllowed(long long width, long long height) {
    return width > 0 && height > 0 && width * height <= kSTKMaxBitmapPixels;
}

// A cursor over the GIF bytes; every read checks what remains.
class GifBytes {
public:
    GifBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool byte(int* value) {
        if (at_ >= size_)
            return false;
        *value = data_[at_++];
        return true;
    }
    bool word(int* value) {
        if (size_ - at_ < 2 || at_ > size_)
            return false;
        *value = data_[at_] | (data_[at_ + 1] << 8);
        at_ += 2;
        return true;
    }
    // Returns a pointer into the caller's data, not a copy, so it is valid just as long as that
    // data. Comparing with what remains, instead of adding count to at_, avoids a wrap-around.
    const std::uint8_t* take(std::size_t count) {
        if (at_ > size_ || size_ - at_ < count)
            return nullptr;
        const std::uint8_t* p = data_ + at_;
        at_ += count;
        return p;
    }
    // The sub-blocks that follow an image or an extension, joined (into
    // out when given); false when the data ends before their terminator.
    bool subBlocks(std::vector<std::uint8_t>* out) {
        for (;;) {
            int length = 0;
            if (!byte(&length))
                return false;
            if (length == 0)
                return true;
            const std::uint8_t* block = take(static_cast<std::size_t>(length));
            if (!block)
                return false;
            if (out)
                out->insert(out->end(), block, block + length);
        }
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

constexpr int kGifMaxCodes = 4096;

// LZW codes to colour indexes: at most indexes->size() of them; the
// count decoded (data that ends early leaves the rest undecoded).
std::size_t gifDecodeIndexes(const std::vector<std::uint8_t>& codes, int minCodeSize,
                             std::vector<std::uint8_t>* indexes) {
    // The codes below clear stand for themselves, the next two are clear and end, and new strings
    // start at clear + 2. With minCodeSize 2, clear is 4, end is 5, the first string is 6 and
    // codes begin 3 bits wide.
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    std::vector<std::uint16_t> prefix(kGifMaxCodes, 0);
    std::vector<std::uint8_t> suffix(kGifMaxCodes, 0);
    std::vector<std::uint8_t> stack;
    stack.reserve(kGifMaxCodes + 1);
    for (int i = 0; i < clear; ++i)
        suffix[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    int codeSize = minCodeSize + 1;
    int next = clear + 2;
    int old = -1;
    int first = 0;
    std::size_t written = 0;
    std::size_t bit = 0;
    const std::size_t bits = codes.size() * 8;
    while (written < indexes->size() && bit + static_cast<std::size_t>(codeSize) <= bits) {
        int code = 0;
        // Bits are taken from the lowest upwards, and a code may run over into the following
        // bytes.
        for (int i = 0; i < codeSize; ++i, ++bit)
            code |= ((codes[bit / 8] >> (bit % 8)) & 1) << i;
        if (code == clear) {
            codeSize = minCodeSize + 1;
            next = clear + 2;
            old = -1;
            continue;
        }
        if (code == end)
            break;
        // The first code after a clear must be a plain index. There is no earlier string to
        // extend, so nothing enters the table.
        if (old == -1) {
            if (code >= clear)
                break;
            (*indexes)[written++] = static_cast<std::uint8_t>(code);
            old = first = code;
            continue;
        }
        // A code equal to next names the string about to be defined; anything larger is undefined
        // and ends the decoding with what has been written.
        if (code > next || (code == next && next >= kGifMaxCodes))
            break;
        const int in = code;
        stack.clear();
        // That string is the previous one followed by its own first index. With minCodeSize 2, the
        // codes 4, 1, 6 write 1 and then 1 1, and entry 6 becomes prefix 1 with suffix 1.
        if (code == next) {
            stack.push_back(static_cast<std::uint8_t>(first));
            code = old;
        }
        // Following the prefixes yields the string from its end, hence the stack and the reversed
        // copy below. The size test bounds the walk.
        while (code >= clear && stack.size() < kGifMaxCodes) {
            stack.push_back(suffix[static_cast<std::size_t>(code)]);
            code = prefix[static_cast<std::size_t>(code)];
        }
        if (code >= clear)
            break;
        first = code;
        stack.push_back(static_cast<std::uint8_t>(code));
        for (auto it = stack.rbegin(); it != stack.rend() && written < indexes->size(); ++it)
            (*indexes)[written++] = *it;
        // Once the table holds 4096 entries nothing is added; the existing strings stay in use
        // until a clear code.
        if (next < kGifMaxCodes) {
            prefix[static_cast<std::size_t>(next)] = static_cast<std::uint16_t>(old);
            suffix[static_cast<std::size_t>(next)] = static_cast<std::uint8_t>(first);
            ++next;
            // Codes widen as soon as next no longer fits: with 3-bit codes, when next reaches 8.
            // Twelve bits is the limit.
            if (next == (1 << codeSize) && codeSize < 12)
                ++codeSize;
        }
        // in holds the code as read; code itself was changed by the walk.
        old = in;
    }
    return written;
}

// The rows of an interlaced image in the order they are stored.
std::vector<int> gifRowOrder(int height, bool interlaced) {
    std::vector<int> rows;
    rows.reserve(static_cast<std::size_t>(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            rows.push_back(y);
        return rows;
    }
    // Four passes fill the gaps: a height of 10 gives rows 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
    const int starts[4] = {0, 4, 2, 1};
    const int steps[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = starts[pass]; y < height; y += steps[pass])
            rows.push_back(y);
    return rows;
}

struct JpegFailure {
    // Must stay the first member: jpegFail gets a pointer to the manager and casts it to the whole
    // structure.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return, so control jumps to the setjmp in
// STKReadJpegPicture, which cleans up.
void jpegFail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegFailure*>(info->err)->jump, 1); }

void jpegQuiet(j_common_ptr, int) {}

}  // namespace

bool STKReadGifPicture(const std::uint8_t* data, std::size_t size, STKFilePicture* out) {
    if (!data || !out)
        return false;
    GifBytes in(data, size);
    const std::uint8_t* signature = in.take(6);
    if (!signature || (std::memcmp(signature, "GIF87a", 6) != 0 && std::memcmp(signature, "GIF89a", 6) != 0))
        return false;
    int screenWidth = 0, screenHeight = 0, flags = 0, background = 0, aspect = 0;
    if (!in.word(&screenWidth) || !in.word(&screenHeight) || !in.byte(&flags) || !in.byte(&background) ||
        !in.byte(&aspect))
        return false;
    const std::uint8_t* globalColors = nullptr;
    int globalCount = 0;
    if (flags & 0x80) {
        // The low three bits give the table size: flags 0x87 mean 1 << 8 = 256 colours, or 768
        // bytes.
        globalCount = 1 << ((flags & 7) + 1);
        if (!(globalColors = in.take(static_cast<std::size_t>(globalCount) * 3)))
            return false;
    }
    int transparent = -1;
    for (;;) {
        int kind = 0;
        if (!in.byte(&kind))
            return false;
        if (kind == 0x21) {
            int label = 0;
            if (!in.byte(&label))
                return false;
            std::vector<std::uint8_t> body;
            // Other extensions are stepped over without being stored.
            if (!in.subBlocks(label == 0xF9 ? &body : nullptr))
                return false;
            // The graphic control block: its flag bit 0 names a transparent index.
            if (label == 0xF9 && body.size() >= 4)
                transparent = (body[0] & 1) ? body[3] : -1;
            continue;
        }
        if (kind != 0x2C)
            return false;  // the trailer before any image, or garbage
        int left = 0, top = 0, width = 0, height = 0, imageFlags = 0, minCodeSize = 0;
        if (!in.word(&left) || !in.word(&top) || !in.word(&width) || !in.word(&height) || !in.byte(&imageFlags))
            return false;
        // An image's own colour table replaces the global one entirely; an image with neither is
        // refused below.
        const std::uint8_t* colors = globalColors;
        int colorCount = globalCount;
        if (imageFlags & 0x80) {
            colorCount = 1 << ((imageFlags & 7) + 1);
            if (!(colors = in.take(static_cast<std::size_t>(colorCount) * 3)))
                return false;
        }
        // The upper limit of 11 keeps the first code width at 12 bits, within the 4096 table
        // entries.
        if (!colors || !in.byte(&minCodeSize) || minCodeSize < 1 || minCodeSize > 11)
            return false;
        // A screen without a size is made just large enough to hold the image at its offset.
        if (screenWidth == 0 || screenHeight == 0) {
            screenWidth = left + width;
            screenHeight = top + height;
        }
        // Both sizes are checked because both are allocated: the index array has the image's size,
        // the output the screen's.
        if (!filePictureSizeAllowed(screenWidth, screenHeight) || !filePictureSizeAllowed(width, height))
            return false;
        std::vector<std::uint8_t> codes;
        if (!in.subBlocks(&codes))
            return false;
        std::vector<std::uint8_t> indexes(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        const std::size_t decoded = gifDecodeIndexes(codes, minCodeSize, &indexes);
        if (decoded == 0)
            return false;
        out->width = screenWidth;
        out->height = screenHeight;
        // Pixels the image does not reach, or that data ending early left undecoded, stay 0 and so
        // fully transparent.
        out->argb.assign(static_cast<std::size_t>(screenWidth) * static_cast<std::size_t>(screenHeight), 0u);
        const std::vector<int> rows = gifRowOrder(height, (imageFlags & 0x40) != 0);
        for (std::size_t i = 0; i < decoded; ++i) {
            const int x = left + static_cast<int>(i % static_cast<std::size_t>(width));
            const int y = top + rows[i / static_cast<std::size_t>(width)];
            const int index = indexes[i];
            // An image may stick out over the screen, and an index may lie past a short colour
            // table; such pixels are skipped so neither array is accessed outside its bounds.
            if (x >= screenWidth || y >= screenHeight || index == transparent || index >= colorCount)
                continue;
            const std::uint8_t* rgb = colors + index * 3;
            out->argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(screenWidth) +
                      static_cast<std::size_t>(x)] =
                0xFF000000u | (std::uint32_t(rgb[0]) << 16) | (std::uint32_t(rgb[1]) << 8) | rgb[2];
        }
        return true;
    }
}

bool STKReadJpegPicture(const std::uint8_t* data, std::size_t size, STKFilePicture* out) {
    if (!data || !out || size == 0)
        return false;
    // Everything the jump may leave behind lives outside it.
    jpeg_decompress_struct info{};
    JpegFailure failure{};
    std::vector<std::uint8_t> row;
    std::vector<std::uint32_t> pixels;
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = jpegFail;
    failure.manager.emit_message = jpegQuiet;
    // setjmp returns 0 on the first pass; a libjpeg error in the calls below comes back here with
    // 1.
    if (setjmp(failure.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK ||
        !filePictureSizeAllowed(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Set after the header is read, because jpeg_read_header puts its own defaults in place, and
    // before decompression starts. The loop below counts on three bytes per pixel.
    info.out_color_space = JCS_RGB;
    info.mem->max_memory_to_use = 256L * 1024L * 1024L;
    jpeg_start_decompress(&info);
    const int width = static_cast<int>(info.output_width), height = static_cast<int>(info.output_height);
    // The arrays are sized from the output dimensions, so these are checked as well as the
    // header's.
    if (!filePictureSizeAllowed(width, height) || info.output_components != 3) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    row.resize(static_cast<std::size_t>(width) * 3);
    pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    while (info.output_scanline < info.output_height) {
        JSAMPROW line = row.data();
        const std::size_t y = info.output_scanline;
        if (jpeg_read_scanlines(&info, &line, 1) != 1)
            break;
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* rgb = &row[static_cast<std::size_t>(x) * 3];
            pixels[y * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                0xFF000000u | (std::uint32_t(rgb[0]) << 16) | (std::uint32_t(rgb[1]) << 8) | rgb[2];
        }
    }
    // Finishing can still raise an error, so out is filled afterwards; a failed read leaves it
    // untouched.
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    out->width = width;
    out->height = height;
    out->argb.swap(pixels);
    return true;
}

STKFilePicture STKScalePicture(const STKFilePicture& picture, int width, int height) {
    STKFilePicture scaled;
    // Bad sizes, or fewer pixels than the picture's sides call for, give an empty picture with no
    // pixels.
    if (picture.width <= 0 || picture.height <= 0 || width <= 0 || height <= 0 ||
        picture.argb.size() < static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height))
        return scaled;
    scaled.width = width;
    scaled.height = height;
    scaled.argb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        // Takes the nearest source row at or before the position, with no blending: 2 rows
        // stretched to 4 are read as 0, 0, 1, 1. As y is below height, sy stays below
        // picture.height.
        const long long sy = static_cast<long long>(y) * picture.height / height;
        for (int x = 0; x < width; ++x) {
            const long long sx = static_cast<long long>(x) * picture.width / width;
            scaled.argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                picture.argb[static_cast<std::size_t>(sy * picture.width + sx)];
        }
    }
    return scaled;
}

}  // namespace VNT
