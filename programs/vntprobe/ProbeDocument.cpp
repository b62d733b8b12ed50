/*
 * Opens a place file in binary mode and has the XML serializer read it into the game.
 */
#include "ProbeDocument.h"

#include "core/xml/SerializerV2.h"

#include <fstream>
#include <stdexcept>

namespace VNT::Probe {

void ProbeDocument::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("Unable to load " + path);
    VNT::SerializerV2().loadXML(in, game_.get());
}

}  // namespace VNT::Probe
