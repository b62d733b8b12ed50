// The "report" scene of vntprobe's ui family: a report control of 40
// records (columns Name, Kind, Date and Done, a check box) grouped by Kind,
// one record with children expanded, one caption with a hyperlink, two
// frozen columns, and an empty report beside it. Facts, one per line:
//   row-height 18 21                (rows for text fonts whose blank is 12 and 17 high)
//   header-height 22                (header for a caption font whose blank is 13 high)
//   empty-text centred inset=5      (the empty report's text in its body)
//   dlgcode 129                     (WM_GETDLGCODE)
//   frozen-order 5 4 3 1 2          (cells of a row of five columns, two frozen)
//   check -53                       (the code the owner hears for a click on a check box)
//   tip-none " "                    (an owner answering one blank keeps the cell tip hidden)
// The picture is the window with both reports.
#pragma once

#include "platform/window/PixelBuffer.h"

#include <string>
#include <vector>

namespace VNT::Probe {

bool runReportScene(std::vector<std::string>* facts, win::PixelBuffer* pixels);

}  // namespace VNT::Probe
