// A message drawn as a one-line black bar along the bottom of the view, shown
// also while its text is empty.
#pragma once

#include "core/DescribedCreatable.h"
#include "world/effects/Message.h"

namespace VNT {

extern const char sHint[];

class Hint : public DescribedCreatable<Hint, Message, sHint> {
public:
    // Declares the class and its creator; called by the library's
    // registration.
    static void registerClass();

    void render2d(Adorn* adorn) override;
};

}  // namespace VNT
