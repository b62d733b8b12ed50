// Data handed from a drag's source to its target: formats described by
// FORMATETC, carried in STGMEDIUM as HGLOBAL blocks, behind IDataObject.
//
// Only global memory travels (TYMED_HGLOBAL) and only the content aspect:
// every drag stays inside the process. Formats are the clipboard's numbers:
// CF_TEXT, CF_UNICODETEXT, and those RegisterClipboardFormat gives.
//
// GetData hands the caller a medium it owns: a fresh block, freed with
// ReleaseStgMedium (which releases pUnkForRelease instead when one is
// set). A format the object does not hold answers DV_E_FORMATETC; a medium
// other than HGLOBAL, DV_E_TYMED.
#pragma once

#include "platform/com/ComTypes.h"
#include "platform/win/GlobalMemory.h"
#include "platform/window/WinTypes.h"

namespace win {

using CLIPFORMAT = WORD;

constexpr DWORD TYMED_NULL = 0;
constexpr DWORD TYMED_HGLOBAL = 1;
constexpr DWORD DVASPECT_CONTENT = 1;

constexpr HRESULT DV_E_FORMATETC = MakeHresult(0x80040064u);
constexpr HRESULT DV_E_TYMED = MakeHresult(0x80040069u);
constexpr HRESULT DV_E_DVASPECT = MakeHresult(0x8004006Bu);
constexpr HRESULT STG_E_MEDIUMFULL = MakeHresult(0x80030070u);

struct FORMATETC {
    CLIPFORMAT cfFormat = 0;
    void* ptd = nullptr;  // no target device: always null here
    DWORD dwAspect = DVASPECT_CONTENT;
    LONG lindex = -1;
    DWORD tymed = TYMED_HGLOBAL;
};

struct STGMEDIUM {
    DWORD tymed = TYMED_NULL;
    HGLOBAL hGlobal = nullptr;
    IUnknown* pUnkForRelease = nullptr;
};

constexpr IID IID_IDataObject = {0x0000010E, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

struct IDataObject : IUnknown {
    // A fresh medium holding the format.
    virtual HRESULT GetData(const FORMATETC* format, STGMEDIUM* medium) = 0;
    // The format written into the caller's block (medium->hGlobal), which
    // must be large enough (STG_E_MEDIUMFULL otherwise).
    virtual HRESULT GetDataHere(const FORMATETC* format, STGMEDIUM* medium) = 0;
    // S_OK when GetData would succeed, else its error.
    virtual HRESULT QueryGetData(const FORMATETC* format) = 0;
    // Stores the medium for the format; with release the object owns it.
    virtual HRESULT SetData(const FORMATETC* format, STGMEDIUM* medium, BOOL release) = 0;

protected:
    ~IDataObject() = default;
};

void ReleaseStgMedium(STGMEDIUM* medium);

// QueryGetData's checks of a request apart from its format: E_INVALIDARG
// for none, DV_E_DVASPECT for an aspect other than the content, DV_E_TYMED
// for a medium without TYMED_HGLOBAL; S_OK otherwise.
HRESULT CheckGlobalRequest(const FORMATETC* format);

// QueryInterface for an object offering IUnknown and one interface (iid
// `own`): a reference through *out, or E_NOINTERFACE.
template <class Interface>
HRESULT QueryOwnInterface(Interface* self, REFIID iid, REFIID own, void** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != own)
        return E_NOINTERFACE;
    self->AddRef();
    *out = self;
    return S_OK;
}

// A fresh movable copy of the block: null for a null or bad handle, or
// when the copy cannot be had (GlobalAlloc bounds every block).
HGLOBAL CopyGlobalBlock(HGLOBAL block);

}  // namespace win
