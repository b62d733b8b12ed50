// Rich text streamed into tips and windowless text comes from anywhere: any
// bytes must read within the character bound, into runs of well-formed
// UTF-8 without NUL or line breaks, with as many paragraphs as the count
// says.
#include "platform/comctl/edit/EditText.h"
#include "platform/comctl/richtext/RtfReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::size_t max = 1 + size % 512;
    win::RichDocument doc;
    if (!win::readRtf(reinterpret_cast<const char*>(data), size, max, &doc))
        win::readPlainText(reinterpret_cast<const char*>(data), size, max, &doc);
    if (doc.paragraphs.empty() || doc.characters > max)
        std::abort();
    std::size_t characters = doc.paragraphs.size() - 1;
    for (const win::RichParagraph& p : doc.paragraphs)
        for (const win::RichRun& r : p.runs) {
            const std::u32string chars = win::decodeText(r.text.data(), static_cast<std::ptrdiff_t>(r.text.size()));
            if (win::encodeText(chars) != r.text)
                std::abort();  // not well-formed UTF-8
            for (char32_t c : chars)
                if (c == 0 || c == U'\r' || c == U'\n')
                    std::abort();
            characters += chars.size();
        }
    if (characters != doc.characters)
        std::abort();
    return 0;
}
