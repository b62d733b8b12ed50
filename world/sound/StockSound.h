// A sound of the sound service's own (one per stock sound number): a
// "Sound" that is never saved.
#pragma once

#include "core/DescribedCreatable.h"
#include "world/sound/SoundChannel.h"

namespace VNT {

extern const char sStockSound[];

class StockSound : public DescribedCreatable<StockSound, Soundscape::SoundChannel, sStockSound> {
public:
    // Declares the class and its creator; called by the library's
    // registration.
    static void registerClass();

    StockSound();
};

}  // namespace VNT
