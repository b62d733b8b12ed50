// Metafiles the button image editor imports: a Windows metafile (with or
// without its placeable header) or an enhanced metafile, played record by
// record into a picture of the editor's size. The player knows the records
// a drawn button picture uses: pens and solid brushes, lines, rectangles,
// rounded rectangles, ellipses, polygons (one or several), pixels, the
// window origin and extent, saved states and embedded device-independent
// bitmaps. Text, regions, palettes and pattern brushes take their object
// slot and draw nothing. The data comes from outside: any malformed record
// ends the play with false, and nothing is allocated beyond the picture,
// one record's points and the object table (at most kMetafileMaxObjects).
#pragma once

#include "toolkit/customize/editor/ImageEditorPictureFiles.h"

#include <cstddef>
#include <cstdint>

namespace VNT {

constexpr std::uint32_t kMetafileMaxObjects = 4096;
// Drawing records past this many are not played (the picture so far stays).
constexpr std::uint32_t kMetafileMaxDrawRecords = 100000;

// Plays the metafile into width x height pixels (1 to 256 a side): the
// whole picture (its placeable box, its window, or an enhanced metafile's
// bounds) is stretched over them. Pixels no record drew have alpha 0, the
// others 255.
bool STKReadMetafilePicture(const std::uint8_t* data, std::size_t size, int width, int height, STKFilePicture* out);

}  // namespace VNT
