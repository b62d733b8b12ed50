// The "report-data" scene of vntprobe's ui family: the report control's
// data without a window. Six records (columns Name, Kind, Date) are grouped,
// sorted, filtered and shown as dates; a selection and a virtual report
// follow. Facts, one per line:
//   group a[2] b[1]                          (the first three records by Kind)
//   filter "ab CD" 1                         (rows left by the two words, all six records)
//   stable asc 1,3 desc 1,3                  (the equal keys in both directions)
//   blocks add5,6=[5,7) remove6=[5,6)[7,8)   (selection blocks)
//   date Thu Mar/05/2009 02:07 PM            (the first date item in the environment's locale)
//   virtual 1000000 same-record              (one record standing for a million)
#pragma once

#include <string>
#include <vector>

namespace VNT::Probe {

bool runReportDataScene(std::vector<std::string>* facts);

}  // namespace VNT::Probe
