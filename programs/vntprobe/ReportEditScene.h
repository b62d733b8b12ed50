// The "report-edit" scene of vntprobe's ui family: the report scene's
// records (Name, Kind, Date, Done and an empty Note) with the header and
// the group-by box shown, in cells mode with an editable body. The script
// clicks "Name", Shift-clicks "Date", drags "Kind" into the group-by box,
// clicks row 3 (in the Note column), presses Shift+Down twice, F2, types
// "xyz" and Enter; then F2, "q" and Escape. Facts, one per line:
//   sort Name+Date                  (the sort keys after the two header clicks)
//   group-notify -67 -56 -55        (a grouping click with items shown in groups)
//   selection 3..5                  (after the click and Shift+Down twice)
//   pagedown 0=4 8=9                (ten rows, five fit: PageDown from 0 and from 8)
//   edit -62 -78 -57 value=xyz      (F2, "xyz", Enter)
//   escape -72                      (F2, "q", Escape)
//   no-skeletons                    (every step above took its full path)
// The picture is the report after the script.
#pragma once

#include "platform/window/PixelBuffer.h"

#include <string>
#include <vector>

namespace VNT::Probe {

bool runReportEditScene(std::vector<std::string>* facts, win::PixelBuffer* pixels);

}  // namespace VNT::Probe
