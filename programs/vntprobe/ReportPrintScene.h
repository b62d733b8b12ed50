// The "report-print" scene of vntprobe's ui family: a report view with 120
// records (columns A, B, C) in a frame, a page header "&w" and footer
// "Page &p of &P". It copies three rows (C hidden), prints to a PDF file,
// prints an empty report, splits a three-column format, saves and restores
// the report's state, and shows page 2 in print preview (the picture).
#pragma once

#include "platform/window/PixelBuffer.h"

#include <string>
#include <vector>

namespace VNT::Probe {

// The facts:
//   copy "a0\tb0\r\na1\tb1\r\na2\tb2\r\n"     (escaped as C escapes)
//   pages N                                   (pages printed)
//   footer Page 2 of N                        (page 2's footer text)
//   pdf FILE
//   empty-report pages 1
//   columns A&bB&bC left=A center=B right=C
//   state restored order sort group widths   (or "state lost ..." naming what was not)
//   preview page=2
// False when a step failed (an "error" fact says which).
bool runReportPrintScene(const std::string& pdf, std::vector<std::string>* facts, win::PixelBuffer* pixels);

}  // namespace VNT::Probe
