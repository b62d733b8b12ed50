/*
 * Builds the shared null controller once, even when several threads ask first together.
 */
#include "physics/Controller.h"

namespace VNT {

NullController* NullController::shared() {
    static NullController* instance = new NullController();
    return instance;
}

}  // namespace VNT
