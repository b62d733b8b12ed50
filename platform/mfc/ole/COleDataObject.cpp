// COleDataObject, and the clipboard seen as a data object.
#include "platform/mfc/ole/COleDataObject.h"

#include "platform/window/Clipboard.h"

namespace win {

namespace {

// Reads the clipboard at each call; deleted with its last reference.
class OleClipboardData final : public IDataObject {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override {
        return QueryOwnInterface(this, iid, IID_IDataObject, out);
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        // The count goes into a local because refs_ no longer exists once the object has deleted
        // itself.
        const ULONG left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT GetData(const FORMATETC* format, STGMEDIUM* medium) override {
        if (!medium)
            return E_INVALIDARG;
        // The format is tested before the clipboard is opened, so a request that cannot be met
        // never holds the clipboard.
        if (HRESULT hr = QueryGetData(format); hr != S_OK)
            return hr;
        if (!OpenClipboard(nullptr))
            return E_FAIL;
        // The handle from GetClipboardData stays the clipboard's and is good only while it is
        // open, so the copy is made before CloseClipboard.
        HGLOBAL copy = CopyGlobalBlock(GetClipboardData(format->cfFormat));
        CloseClipboard();
        if (!copy)
            return DV_E_FORMATETC;
        *medium = STGMEDIUM{TYMED_HGLOBAL, copy, nullptr};
        return S_OK;
    }
    HRESULT GetDataHere(const FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT QueryGetData(const FORMATETC* format) override {
        if (HRESULT hr = CheckGlobalRequest(format); hr != S_OK)
            return hr;
        return IsClipboardFormatAvailable(format->cfFormat) ? S_OK : DV_E_FORMATETC;
    }
    HRESULT SetData(const FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }

private:
    ~OleClipboardData() = default;
    // Starts at 1, the reference of whoever creates the object; AttachClipboard therefore takes no
    // further one.
    ULONG refs_ = 1;
};

FORMATETC oleFormatOf(CLIPFORMAT format, const FORMATETC* given) {
    FORMATETC f;
    if (given)
        f = *given;
    // Set after the copy, so the format argument wins over the cfFormat in the caller's FORMATETC.
    f.cfFormat = format;
    return f;
}

}  // namespace

void COleDataObject::Attach(IDataObject* data, BOOL autoRelease) {
    Release();
    m_lpDataObject = data;
    m_bAutoRelease = autoRelease;
    if (data && autoRelease)
        data->AddRef();
}

// The reference is not given back here: one taken by Attach or AttachClipboard passes to the
// caller, who must release it.
IDataObject* COleDataObject::Detach() {
    IDataObject* data = m_lpDataObject;
    m_lpDataObject = nullptr;
    return data;
}

void COleDataObject::Release() {
    if (m_lpDataObject && m_bAutoRelease)
        m_lpDataObject->Release();
    // Cleared in both modes, so a second Release, or the destructor's, does nothing.
    m_lpDataObject = nullptr;
}

BOOL COleDataObject::AttachClipboard() {
    Release();
    m_lpDataObject = new OleClipboardData;
    // Makes Release drop the creation reference, which deletes the clipboard object.
    m_bAutoRelease = TRUE;
    return TRUE;
}

BOOL COleDataObject::IsDataAvailable(CLIPFORMAT format, const FORMATETC* formatEtc) {
    const FORMATETC f = oleFormatOf(format, formatEtc);
    return m_lpDataObject && m_lpDataObject->QueryGetData(&f) == S_OK;
}

BOOL COleDataObject::GetData(CLIPFORMAT format, STGMEDIUM* medium, const FORMATETC* formatEtc) {
    if (!m_lpDataObject || !medium)
        return FALSE;
    const FORMATETC f = oleFormatOf(format, formatEtc);
    *medium = STGMEDIUM{};
    return m_lpDataObject->GetData(&f, medium) == S_OK;
}

HGLOBAL COleDataObject::GetGlobalData(CLIPFORMAT format, const FORMATETC* formatEtc) {
    STGMEDIUM medium;
    if (!GetData(format, &medium, formatEtc))
        return nullptr;
    if (medium.tymed != TYMED_HGLOBAL) {
        ReleaseStgMedium(&medium);
        return nullptr;
    }
    // By the OLE rule, a medium with no pUnkForRelease belongs to its receiver, so the block can
    // be passed on without a copy.
    if (!medium.pUnkForRelease)
        return medium.hGlobal;  // already the caller's
    // The block belongs to someone else: hand back a copy.
    HGLOBAL copy = CopyGlobalBlock(medium.hGlobal);
    // Comes after the copy, since releasing the medium may free the block being read.
    ReleaseStgMedium(&medium);
    return copy;
}

}  // namespace win
