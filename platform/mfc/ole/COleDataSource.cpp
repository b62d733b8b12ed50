// COleDataSource: cached and delayed formats, and the drag's start.
#include "platform/mfc/ole/COleDataSource.h"

#include "platform/mfc/ole/COleDropSource.h"
#include "platform/window/Input.h"
#include "platform/window/SystemTables.h"

#include <cstring>

namespace win {

IMPLEMENT_DYNAMIC(COleDataSource, CCmdTarget)

// The object's IDataObject; the drag's references only count.
struct COleDataSource::Data final : IDataObject {
    explicit Data(COleDataSource* owner) : owner(owner) {}
    HRESULT QueryInterface(REFIID iid, void** out) override {
        return QueryOwnInterface(this, iid, IID_IDataObject, out);
    }
    ULONG AddRef() override { return ++refs; }
    // Reaching zero deletes nothing: the COleDataSource destructor deletes this object, whatever
    // the count.
    ULONG Release() override { return --refs; }

    HRESULT QueryGetData(const FORMATETC* format) override {
        if (HRESULT hr = CheckGlobalRequest(format); hr != S_OK)
            return hr;
        return owner->find(format) ? S_OK : DV_E_FORMATETC;
    }
    // A block the caller owns: a copy of the cached one, or a fresh render.
    HRESULT render(const FORMATETC* format, HGLOBAL* block) {
        // Passing this test also means that find below returns an entry, so e needs no null check.
        if (HRESULT hr = QueryGetData(format); hr != S_OK)
            return hr;
        const Entry* e = owner->find(format);
        *block = nullptr;
        if (e->block)
            *block = CopyGlobalBlock(e->block);
        else if (!owner->OnRenderGlobalData(format, block))
            *block = nullptr;
        // A refused render and a failed copy both leave *block null and give the same error.
        return *block ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT GetData(const FORMATETC* format, STGMEDIUM* medium) override {
        if (!medium)
            return E_INVALIDARG;
        HGLOBAL block = nullptr;
        if (HRESULT hr = render(format, &block); hr != S_OK)
            return hr;
        *medium = STGMEDIUM{TYMED_HGLOBAL, block, nullptr};
        return S_OK;
    }
    HRESULT GetDataHere(const FORMATETC* format, STGMEDIUM* medium) override {
        if (!medium || medium->tymed != TYMED_HGLOBAL || !medium->hGlobal)
            return E_INVALIDARG;
        HGLOBAL block = nullptr;
        if (HRESULT hr = render(format, &block); hr != S_OK)
            return hr;
        // The caller's block is filled as it stands and never resized: a 100-byte render into a
        // 64-byte block gives STG_E_MEDIUMFULL and writes nothing.
        const std::size_t size = GlobalSize(block);
        HRESULT hr = STG_E_MEDIUMFULL;
        if (GlobalSize(medium->hGlobal) >= size) {
            void* to = GlobalLock(medium->hGlobal);
            const void* from = GlobalLock(block);
            if (to && from) {
                std::memcpy(to, from, size);
                hr = S_OK;
            }
            GlobalUnlock(block);
            GlobalUnlock(medium->hGlobal);
        }
        // The rendered block was only an intermediate copy, so it is freed whether or not the
        // bytes were copied.
        GlobalFree(block);
        return hr;
    }
    HRESULT SetData(const FORMATETC* format, STGMEDIUM* medium, BOOL release) override {
        if (!format || !medium || medium->tymed != TYMED_HGLOBAL || !medium->hGlobal)
            return DV_E_TYMED;
        // With release set the caller gives up the medium, and its block goes into the cache
        // itself; otherwise the caller keeps its block and the cache gets a copy.
        HGLOBAL block = release ? medium->hGlobal : CopyGlobalBlock(medium->hGlobal);
        if (!block)
            return E_OUTOFMEMORY;
        owner->put(format->cfFormat, block, format);
        if (release && medium->pUnkForRelease)
            medium->pUnkForRelease->Release();
        return S_OK;
    }

    COleDataSource* owner;
    ULONG refs = 0;
};

COleDataSource::COleDataSource() : data_(new Data(this)) {}

COleDataSource::~COleDataSource() {
    // Frees the cached blocks; blocks handed out by GetData are copies and stay valid.
    Empty();
    delete data_;
}

IDataObject* COleDataSource::GetDataObject() { return data_; }

// An entry is identified by clipboard format and aspect alone. The pointer leads into entries_, so
// it must not be kept across a put or Empty, which can move or remove the entries.
COleDataSource::Entry* COleDataSource::find(const FORMATETC* format) {
    for (Entry& e : entries_)
        if (e.format.cfFormat == format->cfFormat && e.format.dwAspect == format->dwAspect)
            return &e;
    return nullptr;
}

// Takes ownership of the block. A null block marks the entry as delayed, and if the format was
// cached before, its old block is freed and later requests go to OnRenderGlobalData.
void COleDataSource::put(CLIPFORMAT format, HGLOBAL block, const FORMATETC* formatEtc) {
    FORMATETC f;
    if (formatEtc)
        f = *formatEtc;
    f.cfFormat = format;
    f.tymed = TYMED_HGLOBAL;
    if (Entry* e = find(&f)) {
        // Caching the same handle again must not free it, or the entry would be left holding a
        // dead block.
        if (e->block && e->block != block)
            GlobalFree(e->block);
        e->block = block;
        return;
    }
    entries_.push_back(Entry{f, block});
}

void COleDataSource::CacheGlobalData(CLIPFORMAT format, HGLOBAL block, const FORMATETC* formatEtc) {
    // A null block is ignored here, because storing it would turn the entry into a delayed one.
    if (block)
        put(format, block, formatEtc);
}

void COleDataSource::DelayRenderData(CLIPFORMAT format, const FORMATETC* formatEtc) { put(format, nullptr, formatEtc); }

void COleDataSource::Empty() {
    for (Entry& e : entries_)
        if (e.block)
            GlobalFree(e.block);
    entries_.clear();
}

BOOL COleDataSource::OnRenderGlobalData(const FORMATETC*, HGLOBAL*) { return FALSE; }

DROPEFFECT COleDataSource::DoDragDrop(DWORD effects, const RECT* startDrag, COleDropSource* dropSource) {
    COleDropSource defaultSource;
    COleDropSource* source = dropSource ? dropSource : &defaultSource;
    // The button held now is the one whose release drops.
    const DWORD keys = DragKeyState();
    // The left button wins when both or neither are held; the right one is chosen only when it is
    // held alone. The other button becomes the one that cancels. Both must be set before
    // OnBeginDrag, which reads the drop button.
    source->m_dwButtonDrop = (keys & MK_LBUTTON) || !(keys & MK_RBUTTON) ? MK_LBUTTON : MK_RBUTTON;
    source->m_dwButtonCancel = source->m_dwButtonDrop == MK_LBUTTON ? MK_RBUTTON : MK_LBUTTON;
    if (startDrag) {
        source->m_rectStartDrag = *startDrag;
    } else {
        POINT at{};
        GetCursorPos(&at);
        const int cx = GetSystemMetrics(SM_CXDRAG), cy = GetSystemMetrics(SM_CYDRAG);
        // The right and bottom edges lie outside the rectangle, hence the + 1 on the left and top
        // only. With cx 4 and the pointer at x 100 it runs from 97 to 104, so 97 to 103 still
        // count as a click and a move of 4 pixels either way starts the drag.
        source->m_rectStartDrag = RECT{at.x - cx + 1, at.y - cy + 1, at.x + cx, at.y + cy};
    }
    if (!source->OnBeginDrag(nullptr))
        return DROPEFFECT_NONE;
    DWORD effect = DROPEFFECT_NONE;
    // The win:: prefix is needed because this method's own name hides the free function. The
    // default source lives on this stack frame, so its interface is good only until the return.
    const HRESULT hr = win::DoDragDrop(data_, source->GetDropSource(), effects, &effect);
    // The effect counts only when the drag ended in a drop; a cancelled drag or an error answers
    // DROPEFFECT_NONE.
    return hr == DRAGDROP_S_DROP ? effect : DROPEFFECT_NONE;
}

}  // namespace win
