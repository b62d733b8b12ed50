// JPEG through libjpeg. Library errors come back through a jump to the
// function that called the library, so no exception crosses its C frames.
#include "V3D/BinaryInput.h"
#include "V3D/BinaryOutput.h"
#include "V3D/GImage.h"

#include "v3dcpp/image/ImageData.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace V3D {

namespace {

// Bytes handed to the library per call.
constexpr std::size_t sourceChunk = 4096;
// Most memory the decompressor may take for its own buffers (progressive
// images keep every coefficient).
constexpr long maxLibraryMemory = 256L * 1024 * 1024;
// Pixels a byte of compressed data may stand for, generously above what
// the coding can reach for flat images.
constexpr std::int64_t maxPixelsPerByte = 4096;

// The library's manager must stay the first member: handlers get a pointer to it and cast that
// back to the whole struct. The same holds for the source and destination structs below. The
// message is kept here so that it outlives the jump.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void onJpegError(j_common_ptr info) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, error->message);
    // The library does not expect this handler to return, so control goes back to the setjmp of
    // the helper that made the call. That helper must still be running, which is why each one sets
    // the jump anew.
    std::longjmp(error->jump, 1);
}

// Warnings (corrupt but readable data) are not reported; a stream that ends
// early is an error, raised by the source itself.
void onJpegMessage(j_common_ptr) {}

struct JpegSource {
    jpeg_source_mgr manager;
    const std::uint8_t* data;
    std::size_t length;
    std::size_t position;
};

void initSource(j_decompress_ptr) {}

// Hands the library the next piece of the data in place, without copying; position counts the
// bytes handed out, not those consumed. 10000 bytes go out as 4096, 4096 and 1808, and the next
// request raises the error.
boolean fillInputBuffer(j_decompress_ptr info) {
    auto* source = reinterpret_cast<JpegSource*>(info->src);
    if (source->position >= source->length)
        ERREXIT(info, JERR_INPUT_EOF);
    const std::size_t count = std::min(sourceChunk, source->length - source->position);
    source->manager.next_input_byte = source->data + source->position;
    source->manager.bytes_in_buffer = count;
    source->position += count;
    return TRUE;
}

// A skip may reach past the current piece. Skipping 5000 with 4096 left drains those, fetches the
// next piece and steps over 904 of it; running out of data ends in the error of fillInputBuffer.
void skipInputData(j_decompress_ptr info, long count) {
    if (count <= 0)
        return;
    auto* source = reinterpret_cast<JpegSource*>(info->src);
    std::size_t n = std::size_t(count);
    while (n > source->manager.bytes_in_buffer) {
        n -= source->manager.bytes_in_buffer;
        source->manager.bytes_in_buffer = 0;
        fillInputBuffer(info);
    }
    source->manager.next_input_byte += n;
    source->manager.bytes_in_buffer -= n;
}

void termSource(j_decompress_ptr) {}

// Lives in the frame of decodeJPEG, outside the helpers that a jump can leave, so its destructor
// runs on success and failure alike. created stays false until there is a library object to
// destroy.
struct JpegDecoder {
    jpeg_decompress_struct info;
    JpegError error;
    JpegSource source;
    bool created = false;
    ~JpegDecoder() {
        if (created)
            jpeg_destroy_decompress(&info);
    }
};

// A jump makes setjmp return a second time, now with a nonzero value, which becomes false. The
// helpers keep no local objects with destructors, since jumping over those is undefined behavior.
bool startJpeg(JpegDecoder& d) {
    if (setjmp(d.error.jump))
        return false;
    jpeg_create_decompress(&d.info);
    d.created = true;
    // Creation clears the struct apart from its error manager and sets up mem, so the source and
    // the memory limit have to be set after it.
    d.info.src = &d.source.manager;
    d.info.mem->max_memory_to_use = maxLibraryMemory;
    jpeg_read_header(&d.info, TRUE);
    return true;
}

// Kept apart from reading the rows, because the output size is settled by this step and the caller
// has to allocate in between.
bool beginJpegRows(JpegDecoder& d) {
    if (setjmp(d.error.jump))
        return false;
    jpeg_start_decompress(&d.info);
    return true;
}

// Reads every scanline into RGB pixels; `row` holds one scanline of the
// library's components.
bool readJpegRows(JpegDecoder& d, std::uint8_t* pixels, std::uint8_t* row) {
    if (setjmp(d.error.jump))
        return false;
    const int components = d.info.output_components;
    const int width = int(d.info.output_width);
    JSAMPROW rows[1] = {row};
    while (d.info.output_scanline < d.info.output_height) {
        // Taken before the read, which advances output_scanline.
        const std::size_t y = d.info.output_scanline;
        jpeg_read_scanlines(&d.info, rows, 1);
        std::uint8_t* dest = pixels + y * std::size_t(width) * 3;
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* s = row + x * components;
            if (components == 1) {
                dest[3 * x] = dest[3 * x + 1] = dest[3 * x + 2] = s[0];
            } else {
                dest[3 * x] = s[0];
                dest[3 * x + 1] = s[1];
                dest[3 * x + 2] = s[2];
            }
        }
    }
    jpeg_finish_decompress(&d.info);
    return true;
}

// Compressed bytes go to a buffer that grows as needed.
struct JpegDestination {
    jpeg_destination_mgr manager;
    std::vector<std::uint8_t>* bytes;
    bool failed;
};

constexpr std::size_t destinationChunk = 65536;

void initDestination(j_compress_ptr info) {
    auto* dest = reinterpret_cast<JpegDestination*>(info->dest);
    // An exception must not cross the library's C frames, so a failed allocation is caught and
    // passed on as a flag.
    try {
        dest->bytes->resize(destinationChunk);
    } catch (const std::exception&) {
        dest->failed = true;
    }
    // The library's error jump must not leave from inside a handler.
    if (dest->failed)
        ERREXIT(info, JERR_OUT_OF_MEMORY);
    dest->manager.next_output_byte = dest->bytes->data();
    dest->manager.free_in_buffer = dest->bytes->size();
}

boolean emptyOutputBuffer(j_compress_ptr info) {
    // Called when the whole buffer is full.
    auto* dest = reinterpret_cast<JpegDestination*>(info->dest);
    const std::size_t used = dest->bytes->size();
    try {
        // Grows by half but by at least one chunk: 65536, 131072, 196608, 294912. Resizing may
        // move the bytes, so the write pointer is taken afresh.
        dest->bytes->resize(used + std::max(used / 2, destinationChunk));
    } catch (const std::exception&) {
        dest->failed = true;
    }
    if (dest->failed)
        ERREXIT(info, JERR_OUT_OF_MEMORY);
    dest->manager.next_output_byte = dest->bytes->data() + used;
    dest->manager.free_in_buffer = dest->bytes->size() - used;
    return TRUE;
}

void termDestination(j_compress_ptr info) {
    auto* dest = reinterpret_cast<JpegDestination*>(info->dest);
    // Cuts off the unused tail: 131072 bytes with 31072 free leave 100000.
    dest->bytes->resize(dest->bytes->size() - dest->manager.free_in_buffer);
}

struct JpegEncoder {
    jpeg_compress_struct info;
    JpegError error;
    JpegDestination destination;
    bool created = false;
    ~JpegEncoder() {
        if (created)
            jpeg_destroy_compress(&info);
    }
};

bool compressJpeg(JpegEncoder& e, const std::uint8_t* pixels, int width, int height) {
    if (setjmp(e.error.jump))
        return false;
    jpeg_create_compress(&e.info);
    e.created = true;
    e.info.dest = &e.destination.manager;
    e.info.image_width = JDIMENSION(width);
    e.info.image_height = JDIMENSION(height);
    e.info.input_components = 3;
    e.info.in_color_space = JCS_RGB;
    // The defaults depend on the input color space, which must be set first, and would overwrite
    // the settings below if applied after them.
    jpeg_set_defaults(&e.info);
    e.info.input_gamma = 1.0;
    jpeg_set_quality(&e.info, 96, FALSE);
    e.info.optimize_coding = TRUE;
    e.info.smoothing_factor = 0;
    e.info.dct_method = JDCT_ISLOW;
    jpeg_set_colorspace(&e.info, JCS_YCbCr);
    jpeg_start_compress(&e.info, TRUE);
    while (e.info.next_scanline < e.info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels + std::size_t(e.info.next_scanline) * std::size_t(width) * 3);
        jpeg_write_scanlines(&e.info, &row, 1);
    }
    jpeg_finish_compress(&e.info);
    return true;
}

}  // namespace

void GImage::decodeJPEG(BinaryInput& input) {
    imagedata::requireRemaining(input, 0);
    const std::uint8_t* data = input.getCArray() + input.getPosition();

    JpegDecoder d;
    std::memset(&d.info, 0, sizeof d.info);
    // Fills in the library's default handlers, so the replacements have to come after it.
    d.info.err = jpeg_std_error(&d.error.manager);
    d.error.manager.error_exit = onJpegError;
    d.error.manager.output_message = onJpegMessage;
    d.error.message[0] = 0;
    d.source.manager.init_source = initSource;
    d.source.manager.fill_input_buffer = fillInputBuffer;
    d.source.manager.skip_input_data = skipInputData;
    d.source.manager.resync_to_restart = jpeg_resync_to_restart;
    d.source.manager.term_source = termSource;
    d.source.manager.next_input_byte = nullptr;
    d.source.manager.bytes_in_buffer = 0;
    d.source.data = data;
    d.source.length = std::size_t(input.getLength() - input.getPosition());
    d.source.position = 0;

    // Exceptions are thrown here, once the helper has returned and no library frame is left on the
    // stack.
    if (!startJpeg(d))
        imagedata::fail(d.error.message, input);
    const int components = d.info.num_components;
    if (components != 1 && components != 3 && components != 4)
        imagedata::fail("Unexpected number6 of channels.", input);
    imagedata::checkSize(d.info.image_width, d.info.image_height, 3, input);
    // Even a flat image needs about two bits per 8 x 8 block; a header
    // claiming far more pixels than its data can carry is refused before
    // the pixels are allocated.
    const std::int64_t pixelCount = std::int64_t(d.info.image_width) * d.info.image_height;
    // 1000 bytes of data allow 4096000 + 1000000 pixels; the constant part leaves room for very
    // small files.
    if (pixelCount > maxPixelsPerByte * std::int64_t(d.source.length) + 1000000)
        imagedata::fail("Image data are truncated.", input);

    if (!beginJpegRows(d))
        imagedata::fail(d.error.message, input);
    resize(int(d.info.output_width), int(d.info.output_height), 3);
    // This buffer belongs to this frame and the pixels to the image, so a jump inside readJpegRows
    // leaks neither.
    std::vector<std::uint8_t> row(std::size_t(d.info.output_width) * std::size_t(d.info.output_components) + 1);
    if (!readJpegRows(d, pixels, row.data()))
        imagedata::fail(d.error.message, input);
}

void GImage::encodeJPEG(BinaryOutput& out) const {
    if (c != 3) {
        GImage rgb(*this);
        rgb.convertToRGB();
        // A converted copy has 3 channels, so the nested call goes straight to compression. Images
        // of 2 channels stay unconverted, and without this test the call would repeat without end.
        if (rgb.c == 3)
            rgb.encodeJPEG(out);
        return;
    }
    // Declared before the encoder, so it is destroyed after it. The output receives the bytes once
    // compression has finished, so a failed run writes nothing to it.
    std::vector<std::uint8_t> bytes;
    JpegEncoder e;
    std::memset(&e.info, 0, sizeof e.info);
    e.info.err = jpeg_std_error(&e.error.manager);
    e.error.manager.error_exit = onJpegError;
    e.error.manager.output_message = onJpegMessage;
    e.error.message[0] = 0;
    e.destination.manager.init_destination = initDestination;
    e.destination.manager.empty_output_buffer = emptyOutputBuffer;
    e.destination.manager.term_destination = termDestination;
    e.destination.bytes = &bytes;
    e.destination.failed = false;
    if (!compressJpeg(e, pixels, w, h))
        throw Error(e.error.message, out.getFilename());
    out.writeBytes(bytes.data(), int(bytes.size()));
}

}  // namespace V3D
