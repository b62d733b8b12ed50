// The colour the fill tool paints with, process-wide: 194 at start-up. The
// studio's colour control listens for its changes.
#pragma once

#include "core/BrickColor.h"
#include "core/Notifier.h"

namespace VNT {

struct FillColorChanged {
    BrickColor color;
};

class FillToolColor : public Notifier<FillToolColor, FillColorChanged> {
public:
    static FillToolColor& instance();

    BrickColor get() const { return color; }
    // Tells the listeners only when the colour differs.
    void set(BrickColor value);

private:
    BrickColor color{194};
};

}  // namespace VNT
