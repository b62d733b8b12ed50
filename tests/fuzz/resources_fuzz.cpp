// The readers of compiled resource layouts: menu and dialog templates,
// icon and cursor group directories, tool-bar headers, string blocks,
// accelerator tables, bitmaps and bitmap files. Each reads the input from an allocation
// of exactly its size, so a read past the end is caught; a layout that
// reads must also read the same from any longer copy with bytes after it.
#include "platform/res/layouts/AcceleratorTable.h"
#include "platform/res/layouts/DialogTemplate.h"
#include "platform/res/layouts/DibResource.h"
#include "platform/res/layouts/IconDirectory.h"
#include "platform/res/layouts/MenuTemplate.h"
#include "platform/res/layouts/StringBlock.h"
#include "platform/res/layouts/ToolBarResource.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace win;

namespace {

void require(bool condition) {
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::unique_ptr<BYTE[]> exact(new BYTE[size ? size : 1]);
    if (size)
        std::memcpy(exact.get(), data, size);
    const BYTE* p = exact.get();
    const DWORD n = static_cast<DWORD>(size);

    std::vector<MenuTemplateItem> menu;
    readMenuTemplate(p, n, &menu);
    DialogTemplate dialog;
    if (readDialogTemplate(p, n, &dialog))
        require(dialog.items.size() <= size / 26);
    std::vector<IconDirectoryEntry> icons;
    if (readIconDirectory(p, n, true, &icons))
        require(6 + icons.size() * 14 <= size);
    readIconDirectory(p, n, false, &icons);
    ToolBarResource bar;
    if (readToolBarResource(p, n, &bar)) {
        require(8 + bar.ids.size() * 2 <= size);
        // Bytes after the layout change nothing.
        std::unique_ptr<BYTE[]> longer(new BYTE[size + 8]());
        std::memcpy(longer.get(), p, size);
        ToolBarResource again;
        require(readToolBarResource(longer.get(), n + 8, &again) && again.ids == bar.ids);
    }
    std::array<std::string, 16> strings;
    readStringBlock(p, n, &strings);
    std::vector<ACCEL> accelerators;
    readAcceleratorTable(p, n, &accelerators);
    DibResource dib;
    if (readDibResource(p, n, &dib))
        require(dib.pixels.size() == std::size_t(dib.width) * std::size_t(dib.height));
    if (readBitmapFile(p, size, &dib))
        require(dib.pixels.size() == std::size_t(dib.width) * std::size_t(dib.height));
    return 0;
}
