// The XML parser on arbitrary text: it must accept or refuse without
// crashing, and what it accepts must save to text that parses again to the
// same saved text.
#include "platform/xml/XmlDocument.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    win::XmlDocument doc;
    if (!doc.loadText(std::string(reinterpret_cast<const char*>(data), size)))
        return 0;
    const std::string saved = doc.saveText();
    win::XmlDocument again;
    if (!again.loadText(saved) || again.saveText() != saved)
        std::abort();
    return 0;
}
