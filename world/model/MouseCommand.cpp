#include "world/model/MouseCommand.h"

#include <atomic>

namespace VNT {

namespace {
std::atomic<MouseCommand::Factory*> installedFactory{nullptr};
}

MouseCommand::Factory* MouseCommand::getFactory() { return installedFactory.load(); }

void MouseCommand::setFactory(Factory* factory) { installedFactory.store(factory); }

}  // namespace VNT
