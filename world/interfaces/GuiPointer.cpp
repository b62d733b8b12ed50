/*
 * Storage for the two shared floats, both zero until first written.
 */
#include "world/interfaces/GuiPointer.h"

namespace VNT {

std::atomic<float> GuiPointer::x{0.0f};
std::atomic<float> GuiPointer::y{0.0f};

}  // namespace VNT
