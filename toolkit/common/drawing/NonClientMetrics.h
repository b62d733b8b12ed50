// The system's non-client metrics in their 340-byte form, read when made;
// when the system cannot answer every field but the size stays 0.
#pragma once

#include "platform/window/SystemTables.h"

namespace VNT {

struct STKNonClientMetrics : win::NONCLIENTMETRICS {
    STKNonClientMetrics();
};

}  // namespace VNT
