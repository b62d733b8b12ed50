// Media of data objects.
#include "platform/ole/DataObject.h"

#include <cstring>

namespace win {

// Resets the medium at the end, so a second call on it finds nothing to release.
void ReleaseStgMedium(STGMEDIUM* medium) {
    if (!medium)
        return;
    // With an owner set, the block is the owner's to free; freeing it here too would free it
    // twice.
    if (medium->pUnkForRelease)
        medium->pUnkForRelease->Release();
    else if (medium->tymed == TYMED_HGLOBAL && medium->hGlobal)
        GlobalFree(medium->hGlobal);
    *medium = STGMEDIUM{};
}

HRESULT CheckGlobalRequest(const FORMATETC* format) {
    if (!format)
        return E_INVALIDARG;
    if (format->dwAspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    // The field is a bit mask, so a request naming several media passes when global memory is
    // among them.
    return (format->tymed & TYMED_HGLOBAL) ? S_OK : DV_E_TYMED;
}

HGLOBAL CopyGlobalBlock(HGLOBAL block) {
    if (!block || GlobalFlags(block) == GMEM_INVALID_HANDLE)
        return nullptr;
    const std::size_t size = GlobalSize(block);
    const void* from = GlobalLock(block);
    // A null pointer counts as a failed lock only when the block has bytes to copy.
    if (!from && size != 0)
        return nullptr;
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
    void* to = copy ? GlobalLock(copy) : nullptr;
    if (copy && (to || size == 0)) {
        if (size)
            std::memcpy(to, from, size);
        GlobalUnlock(copy);
    } else if (copy) {
        GlobalFree(copy);
        copy = nullptr;
    }
    GlobalUnlock(block);
    return copy;
}

}  // namespace win
