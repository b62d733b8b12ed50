/*
 * Fills the inherited structure during construction; cbSize is set before the query because the
 * system checks it to tell which layout it fills.
 */
#include "toolkit/common/drawing/NonClientMetrics.h"

namespace VNT {

STKNonClientMetrics::STKNonClientMetrics() : win::NONCLIENTMETRICS() {
    cbSize = sizeof(win::NONCLIENTMETRICS);
    win::SystemParametersInfo(win::SPI_GETNONCLIENTMETRICS, sizeof(win::NONCLIENTMETRICS),
                              static_cast<win::NONCLIENTMETRICS*>(this), 0);
}

}  // namespace VNT
