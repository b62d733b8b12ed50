// COleDataSource: the framework's data for a drag (or a paste), offered
// through its IDataObject.
//
// CacheGlobalData takes over a block (the source frees it: when replaced by
// another block of the same format, at Empty and when destroyed);
// DelayRenderData promises a format that OnRenderGlobalData makes at the
// time it is asked for. GetData hands out copies, so the cached block
// stays the source's. Only global memory is offered.
//
// DoDragDrop first waits for the pointer to leave the start rectangle
// (given in screen coordinates; by default SM_CXDRAG by SM_CYDRAG pixels on
// either side of the pointer): a press released inside it answers
// DROPEFFECT_NONE without a drag, and the click goes on. Then it runs the
// drag (platform/ole's DoDragDrop) with the given drop source or a default
// one, and answers the effect of the drop (DROPEFFECT_NONE when cancelled).
//
// The object owns its interface: references a drag takes are given back
// before DoDragDrop returns, and a target that keeps one past the drop must
// not outlive the object.
#pragma once

#include "platform/mfc/base/CCmdTarget.h"
#include "platform/ole/DragDrop.h"

#include <vector>

namespace win {

class COleDropSource;

class COleDataSource : public CCmdTarget {
    DECLARE_DYNAMIC(COleDataSource)
public:
    COleDataSource();
    ~COleDataSource() override;

    void CacheGlobalData(CLIPFORMAT format, HGLOBAL block, const FORMATETC* formatEtc = nullptr);
    void DelayRenderData(CLIPFORMAT format, const FORMATETC* formatEtc = nullptr);
    void Empty();

    DROPEFFECT DoDragDrop(DWORD effects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK,
                          const RECT* startDrag = nullptr, COleDropSource* dropSource = nullptr);

    // Makes a delayed format: a new block into *block. FALSE (the default)
    // when it cannot.
    virtual BOOL OnRenderGlobalData(const FORMATETC* formatEtc, HGLOBAL* block);

    IDataObject* GetDataObject();

private:
    struct Entry {
        FORMATETC format;
        HGLOBAL block = nullptr;  // null: rendered when asked for
    };
    struct Data;
    friend struct Data;

    Entry* find(const FORMATETC* format);
    void put(CLIPFORMAT format, HGLOBAL block, const FORMATETC* formatEtc);

    std::vector<Entry> entries_;
    Data* data_;
};

}  // namespace win
