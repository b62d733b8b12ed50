// The registration of the report control's classes, called at start-up
// after the toolkit's foundation: records, record collections and the item
// kinds become known by name, so that stored records can name their class.
#pragma once

namespace VNT {

void registerToolkitReportControl();

}  // namespace VNT
