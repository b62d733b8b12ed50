// The saved form of an accelerator table, shared by the shortcut manager
// and the layout reader: in the archive flavour a count and six bytes a
// record under "Data" (fVirt, a pad byte, key and command as little-endian
// words), else one "Accel" item per record with "Id", "virt" and "key".
#pragma once

#include "platform/window/Input.h"

#include <vector>

namespace VNT {

class CSTKPropExchange;

// Writes the records, or reads them (replacing what the vector held).
// Reading answers FALSE, with the records unusable, when the stored table
// is longer than a table may be or its data is cut short.
win::BOOL STKExchangeAccelerators(CSTKPropExchange* px, std::vector<win::ACCEL>& records);

}  // namespace VNT
