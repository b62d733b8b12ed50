// Shrinking image files for textures: halving by 2 x 2 averages, fitting a
// file under a side limit, and the reduced copies of content-cache files.
// A file that is not the program's own reduced copy is never rewritten: its
// reduction goes beside it, under its name followed by "scaled.png".
#pragma once

#include <string>

namespace V3D {
class GImage;
}

namespace VNT::Render {

// Halves an image: (w div 2) x (h div 2), each channel the rounded mean of
// its 2 x 2 block; an odd last row or column is dropped.
void halveImage(const V3D::GImage& in, V3D::GImage& out);

// Whether a content name lies in the content cache folder ("\Cache\" or
// "/cache/", any letter case, either separator).
bool isCacheName(const std::string& name);

// The name of a file's reduced copy.
std::string scaledName(const std::string& name);

// The file to load for `file` with no side above limit. When `owned`, the
// file is the program's own reduced copy and is halved in place (each step
// written as PNG and read back). Otherwise a file that fits is used as it
// is, and a larger one is halved into scaledName(file). Throws
// std::runtime_error "unknown texture format" when the format cannot be
// told, and the image library's errors for broken files.
std::string reduceToFit(const std::string& file, int limit, bool owned);

// The file to load for a content-cache file at a scale below 1: a fresh
// scaledName(file) as it is; otherwise the source at half size written to
// scaledName(file) (sources narrower than 129 on a side are not) and then
// fitted under min(side x scale, 512).
std::string reduceCached(const std::string& file, float scale);

// Reads the format of the named file; throws "unknown texture format".
int imageFormatOf(const std::string& file);

}  // namespace VNT::Render
