// COleDataObject: the framework's reader of a data object, the one a drop
// target is handed or the clipboard's (AttachClipboard).
//
// GetGlobalData answers a fresh copy of the format's block that the caller
// frees (GlobalFree), null when the format is not there or the copy cannot
// be had; GetData a medium the caller releases (ReleaseStgMedium). Both
// ask for global memory in the content aspect unless a FORMATETC says
// otherwise (its format is then the one given).
#pragma once

#include "platform/ole/DataObject.h"

namespace win {

class COleDataObject {
public:
    COleDataObject() = default;
    ~COleDataObject() { Release(); }
    COleDataObject(const COleDataObject&) = delete;
    COleDataObject& operator=(const COleDataObject&) = delete;

    // With autoRelease the object gives the reference back on Release (or
    // when destroyed); a reference is taken for that.
    void Attach(IDataObject* data, BOOL autoRelease = TRUE);
    IDataObject* Detach();
    void Release();
    // The clipboard's data as it is at each read.
    BOOL AttachClipboard();

    BOOL IsDataAvailable(CLIPFORMAT format, const FORMATETC* formatEtc = nullptr);
    BOOL GetData(CLIPFORMAT format, STGMEDIUM* medium, const FORMATETC* formatEtc = nullptr);
    HGLOBAL GetGlobalData(CLIPFORMAT format, const FORMATETC* formatEtc = nullptr);

    IDataObject* m_lpDataObject = nullptr;
    BOOL m_bAutoRelease = TRUE;
};

}  // namespace win
