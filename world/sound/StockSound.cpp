/*
 * Registers the stock sound class and makes its instances non-archivable.
 */
#include "world/sound/StockSound.h"

namespace VNT {

const char sStockSound[] = "StockSound";

void StockSound::registerClass() {
    classDescriptor();
    creator();
}

StockSound::StockSound() { setArchivable(false); }

}  // namespace VNT
