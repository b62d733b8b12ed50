// The "print" scene of vntprobe's ui family: a frame with a bar above a
// demo view whose document has three pages ("Page N of 3" centred at the
// top of each, a frame one inch inside the printable area). The view prints
// them to a PDF file with the Vantor PDF printer, then shows page 2 in
// print preview (the picture), and closes the preview.
#pragma once

#include "platform/window/PixelBuffer.h"

#include <string>
#include <vector>

namespace VNT::Probe {

// The facts:
//   pages 3                                  (pages in the written PDF's loop)
//   devcaps LOGPIXELSX LOGPIXELSY HORZRES VERTRES
//   loop OnPreparePrinting OnBeginPrinting OnPrepareDC OnPrint … OnEndPrinting
//   pdf FILE
//   preview page=2 zoom=1
//   preview-closed bars-restored             (or bars-lost / view-lost)
// `pdf` is the file written (empty: the printer's spool folder). False when
// a step failed (an "error" fact says which).
bool runPrintScene(const std::string& pdf, std::vector<std::string>* facts, win::PixelBuffer* pixels);

}  // namespace VNT::Probe
