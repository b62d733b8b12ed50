// The two callbacks through which libpng reads the PNG loader's file and
// reports its errors. Both end a failed decode through libpng's own error
// jump, which the loader sets up around the whole decode: no exception
// ever passes through libpng's C frames.
#pragma once

#include <png.h>

namespace VNT {

// Reads exactly `length` bytes from the loader's file (libpng's I/O
// pointer, a CFile); a short read or a failing file is a libpng error.
void STKPngReadData(png_structp png, png_bytep data, png_size_t length);
// Ignores the message and jumps back to the loader's decode; never returns.
[[noreturn]] void STKPngError(png_structp png, png_const_charp message);

}  // namespace VNT
