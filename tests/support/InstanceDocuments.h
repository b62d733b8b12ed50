// Instances written to and read back from an instance document in memory,
// as a place file or the clipboard holds them.
#pragma once

#include "core/Instance.h"
#include "core/xml/SerializerV2.h"
#include "core/xml/TextXmlParser.h"
#include "core/xml/TextXmlWriter.h"
#include "core/xml/XmlElement.h"

#include <memory>
#include <sstream>
#include <string>

namespace VNT::test {

inline std::string writeDocument(const Instances& instances) {
    std::unique_ptr<XmlElement> root = SerializerV2::newRootElement();
    for (const auto& instance : instances)
        root->addChild(instance->writeXml());
    std::ostringstream out;
    TextXmlWriter writer(out);
    writer.serialize(*root);
    return out.str();
}

inline Instances readDocument(const std::string& text) {
    std::istringstream in(text);
    std::unique_ptr<XmlElement> root = TextXmlParser(in.rdbuf()).parse();
    Instances instances;
    SerializerV2::loadInstances(*root, instances);
    return instances;
}

}  // namespace VNT::test
