#include "toolkit/common/images/PngCallbacks.h"

#include "platform/mfc/files/CFile.h"
#include "platform/mfc/files/CFileException.h"

namespace VNT {

void STKPngReadData(png_structp png, png_bytep data, png_size_t length) {
    auto* file = static_cast<win::CFile*>(png_get_io_ptr(png));
    bool complete = false;
    // A file that fails throws; the exception is caught here, so that only
    // libpng's jump leaves this frame.
    try {
        complete = length <= 0xFFFFFFFFu && file->Read(data, static_cast<win::UINT>(length)) == length;
    } catch (win::CException* e) {
        e->Delete();
    }
    if (!complete)
        png_error(png, "end of file");
}

void STKPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

}  // namespace VNT
