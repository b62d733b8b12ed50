// PNG through libpng. Library errors come back through a jump to the
// function that called the library, so no exception crosses its C frames.
#include "V3D/BinaryInput.h"
#include "V3D/BinaryOutput.h"
#include "V3D/GImage.h"
#include "V3D/Log.h"

#include "v3dcpp/image/ImageData.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace V3D {

namespace {

// Deflate expands at most 1032 times; rows claiming more than that over the
// whole file cannot be in it.
constexpr std::int64_t maxInflateRatio = 1032;

// Carries the library's message across the error jump. decodePNG and encodePNG each keep one in
// their own frame, which the jump does not unwind, and throw its text once a helper has returned
// false.
struct PngErrorState {
    char message[256];
};

// Must not return to the library. The jump lands at the latest setjmp on this png struct, so each
// helper that calls into the library sets its own before anything else.
void onPngError(png_structp png, png_const_charp text) {
    auto* state = static_cast<PngErrorState*>(png_get_error_ptr(png));
    // Longer messages are cut to 255 characters plus the terminator, and a null text becomes an
    // empty message.
    std::snprintf(state->message, sizeof state->message, "%s", text ? text : "");
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp text) { Log::common()->println(text ? text : ""); }

// A cursor over bytes owned by the input. position counts from where decodePNG started, not from
// the start of the input, and stays at or below length.
struct PngSource {
    const std::uint8_t* data;
    std::size_t length;
    std::size_t position;
};

void readPngData(png_structp png, png_bytep out, png_size_t count) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    // Comparing with the bytes left, rather than adding count to position, cannot wrap around for
    // a huge count.
    if (count > source->length - source->position)
        png_error(png, "Read past the end of the PNG data.");
    std::memcpy(out, source->data + source->position, count);
    source->position += count;
}

// Filled by readPngHeader and then used to size the image and drive the row loops. colorType is
// the one stored in the file, while channels and rowBytes describe rows after the transforms.
struct PngHeader {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int colorType = 0;
    int channels = 0;
    png_size_t rowBytes = 0;
    int passes = 1;
};

// Reads the header and sets up the transforms to 8-bit samples. False with
// the error text set when the library failed.
bool readPngHeader(png_structp png, png_infop info, PngHeader& header) {
    // A library error below resumes here with a nonzero result. The jump runs no destructors, so
    // this function holds only plain locals and leaves cleanup to the PngReader in decodePNG.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    int bitDepth, interlace;
    png_get_IHDR(png, info, &header.width, &header.height, &bitDepth, &header.colorType, &interlace, nullptr, nullptr);
    if (header.colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        return true;  // refused by the caller
    if (bitDepth == 16) {
        png_set_swap(png);
        png_set_strip_16(png);
    }
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (header.colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    // Spreads low-depth gray over the full range, so a 2-bit sample of 3 becomes 255 instead of
    // staying 3.
    if (header.colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (transparency) {
        png_set_tRNS_to_alpha(png);
        // Gray with a transparent value becomes RGBA: the image has no
        // two-channel form.
        if (header.colorType == PNG_COLOR_TYPE_GRAY)
            png_set_gray_to_rgb(png);
    }
    if (bitDepth < 8)
        png_set_packing(png);
    // Gives 7 for an interlaced image and 1 otherwise. It has to be called before the update
    // below, like the other transforms.
    header.passes = png_set_interlace_handling(png);
    // Only after this call do the channel count and row size reflect the transforms: a palette
    // image 10 wide with transparency then reports 4 channels and 40 bytes per row.
    png_read_update_info(png, info);
    header.channels = png_get_channels(png, info);
    header.rowBytes = png_get_rowbytes(png, info);
    return true;
}

// Needs its own setjmp, because the one in readPngHeader belongs to a frame that has already
// returned.
bool readPngRows(png_structp png, png_infop info, std::uint8_t* pixels, const PngHeader& header) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    // Each pass goes over all rows again and adds its pixels to what earlier passes left there, so
    // the buffer must stay untouched between passes.
    for (int pass = 0; pass < header.passes; ++pass)
        for (png_uint_32 y = 0; y < header.height; ++y)
            png_read_row(png, pixels + std::size_t(y) * header.rowBytes, nullptr);
    // Reads on through the closing chunk, which leaves the source position after the PNG for
    // decodePNG to hand back to the input.
    png_read_end(png, nullptr);
    return true;
}

// Lives in decodePNG, outside the frames a library jump cuts off, so its destructor runs on normal
// return and on each throw.
struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngReader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

struct PngWriter {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngWriter() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

// Appends to the vector that encodePNG registered. An allocation failure is caught here and turned
// into a library error, since an exception must not pass through C frames.
void writePngData(png_structp png, png_bytep data, png_size_t count) {
    auto* sink = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    bool stored = true;
    try {
        sink->insert(sink->end(), data, data + count);
    } catch (const std::exception&) {
        stored = false;
    }
    // The library's error jump must not leave from inside a handler.
    if (!stored)
        png_error(png, "Out of memory while encoding PNG.");
}

// Nothing to flush for a memory sink, but a function is still supplied: given null, the library
// would fall back on its default, which treats the pointer as a FILE.
void flushPngData(png_structp) {}

bool writePng(png_structp png, png_infop info, const std::uint8_t* pixels, int width, int height, int channels) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    const int type = channels == 3 ? PNG_COLOR_TYPE_RGB : channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_GRAY;
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color_8 significant;
    std::memset(&significant, 0, sizeof significant);
    if (channels == 1) {
        significant.gray = 8;
    } else {
        significant.red = significant.green = significant.blue = 8;
        if (channels == 4)
            significant.alpha = 8;
    }
    // Records that all 8 bits of each sample carry data. It must be set before png_write_info,
    // which writes the chunks ahead of the pixels.
    png_set_sBIT(png, info, &significant);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(pixels + std::size_t(y) * std::size_t(width) * channels));
    png_write_end(png, info);
    return true;
}

}  // namespace

void GImage::decodePNG(BinaryInput& input) {
    imagedata::requireRemaining(input, 0);
    const std::uint8_t* data = input.getCArray() + input.getPosition();
    PngSource source{data, std::size_t(input.getLength() - input.getPosition()), 0};

    PngErrorState errors{};
    PngReader reader;
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &errors, onPngError, onPngWarning);
    if (reader.png)
        reader.info = png_create_info_struct(reader.png);
    if (!reader.png || !reader.info)
        imagedata::fail("Unable to initialize PNG decoder.", input);
    png_set_read_fn(reader.png, &source, readPngData);
    png_set_user_limits(reader.png, 1u << 20, 1u << 20);
    // Chunks whose data the decoder never uses are skipped, never buffered:
    // the library sizes their buffers from the stored length, so a damaged
    // one would ask for gigabytes up front.
    static const png_byte skipped[] = "sPLT\0iCCP\0tEXt\0zTXt\0iTXt\0pCAL\0sCAL\0eXIf\0hIST";
    // The first call drops chunks the library does not know; the second extends that to the listed
    // names. Each entry takes five bytes, four letters and a zero, so 45 bytes give 9 names.
    png_set_keep_unknown_chunks(reader.png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(reader.png, PNG_HANDLE_CHUNK_NEVER, skipped, int(sizeof skipped / 5));

    PngHeader header;
    if (!readPngHeader(reader.png, reader.info, header))
        throw Error(errors.message, "PNG");
    // Tested before the channel count, because readPngHeader returns early for this type and
    // leaves channels at 0.
    if (header.colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        imagedata::fail("Unsupported PNG color type - PNG_COLOR_TYPE_GRAY_ALPHA.", input);
    if (header.channels != 1 && header.channels != 3 && header.channels != 4)
        imagedata::fail("Unsupported PNG bit-depth or type.", input);
    // Rows are stored rowBytes apart in a buffer sized from width and channels, so the two must
    // agree exactly, with no padding.
    if (header.rowBytes != std::size_t(header.width) * std::size_t(header.channels))
        imagedata::fail("Unsupported PNG bit-depth or type.", input);
    imagedata::checkSize(header.width, header.height, header.channels, input);
    // Each row is preceded by one filter byte. A 100 by 100 RGB image inflates to 100 * 301 =
    // 30100 bytes, so fewer than 30 source bytes are refused before the pixels are allocated.
    const std::int64_t rawBytes = std::int64_t(header.height) * std::int64_t(header.rowBytes + 1);
    if (rawBytes > maxInflateRatio * std::int64_t(source.length))
        imagedata::fail("Image data are truncated.", input);

    resize(int(header.width), int(header.height), header.channels);
    if (!readPngRows(reader.png, reader.info, pixels, header))
        throw Error(errors.message, "PNG");
    input.setPosition(input.getPosition() + int(source.position));
}

void GImage::encodePNG(BinaryOutput& out) const {
    if (h > 1073741823)
        throw Error("Unsupported PNG height.", out.getFilename());
    if (c != 1 && c != 3 && c != 4)
        throw Error("Unsupported number of channels for PNG.", out.getFilename());

    PngErrorState errors{};
    PngWriter writer;
    writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, onPngError, onPngWarning);
    if (writer.png)
        writer.info = png_create_info_struct(writer.png);
    if (!writer.png || !writer.info)
        throw Error("Unable to initialize PNG encoder.", out.getFilename());
    // The whole PNG is gathered here first, so a failed encode throws before a byte reaches the
    // output.
    std::vector<std::uint8_t> bytes;
    png_set_write_fn(writer.png, &bytes, writePngData, flushPngData);
    if (!writePng(writer.png, writer.info, pixels, w, h, c))
        throw Error(errors.message, "PNG");
    out.writeBytes(bytes.data(), int(bytes.size()));
}

}  // namespace V3D
