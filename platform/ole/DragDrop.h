// In-process drag and drop: windows register drop targets, and DoDragDrop
// carries a data object from a drop source to them.
//
// RegisterDragDrop keeps a reference to the target until RevokeDragDrop
// (or until the window is gone, noticed at the next registration or drag).
// A window's target serves its children that have none of their own.
//
// DoDragDrop runs a loop under mouse capture (a hidden window of its own
// holds it) until the source ends the drag. At the start (at the point of
// the last message taken, so that input already queued belongs to the
// drag) and at every mouse
// move, key change and tick of kDragOverInterval it asks the source
// (QueryContinueDrag with Escape's press and the key state: MK_LBUTTON,
// MK_RBUTTON, MK_MBUTTON, MK_SHIFT, MK_CONTROL, MK_ALT); on S_OK it finds
// the registered target under the pointer and calls DragEnter on a new one
// (DragLeave on the old), DragOver on the same one (also on the ticks, so
// targets can scroll while the pointer rests), then GiveFeedback with the
// effect the target chose, limited to the effects the caller allows. A
// source answering DRAGDROP_S_USEDEFAULTCURSORS gets the default cursors:
// IDC_NO for none, the arrow for a move, the cross for a copy, the hand for
// a link. Keyboard input goes to the loop only; other messages (paint,
// timers) are dispatched as usual. An image-list drag in progress
// (ImageList_BeginDrag) follows the pointer.
//
// The source's DRAGDROP_S_DROP drops on the target under the pointer when
// its last effect was not none (Drop; the answer is the target's effect,
// limited as above) and answers DRAGDROP_S_DROP; with no target or a none
// effect the target hears DragLeave and the answer is DRAGDROP_S_CANCEL
// with DROPEFFECT_NONE, as for the source's DRAGDROP_S_CANCEL (Escape, by
// default). Losing the capture to another window cancels the drag.
//
// A target revoked during the drag gets no further call. A target whose
// window is destroyed inside one of its calls ends the drag at once:
// DRAGDROP_S_CANCEL, DROPEFFECT_NONE, nothing more to that target.
// DoDragDrop inside a drag answers E_UNEXPECTED.
#pragma once

#include "platform/ole/DataObject.h"

namespace win {

using DROPEFFECT = DWORD;
constexpr DROPEFFECT DROPEFFECT_NONE = 0;
constexpr DROPEFFECT DROPEFFECT_COPY = 1;
constexpr DROPEFFECT DROPEFFECT_MOVE = 2;
constexpr DROPEFFECT DROPEFFECT_LINK = 4;
constexpr DROPEFFECT DROPEFFECT_SCROLL = 0x80000000u;

// The drag's key state adds Alt to the mouse messages' MK_ flags.
constexpr DWORD MK_ALT = 0x0020;

constexpr HRESULT DRAGDROP_S_DROP = 0x00040100;
constexpr HRESULT DRAGDROP_S_CANCEL = 0x00040101;
constexpr HRESULT DRAGDROP_S_USEDEFAULTCURSORS = 0x00040102;
constexpr HRESULT DRAGDROP_E_NOTREGISTERED = MakeHresult(0x80040100u);
constexpr HRESULT DRAGDROP_E_ALREADYREGISTERED = MakeHresult(0x80040101u);
constexpr HRESULT DRAGDROP_E_INVALIDHWND = MakeHresult(0x80040102u);

// How often DragOver repeats while the pointer rests, in milliseconds.
constexpr UINT kDragOverInterval = 50;

constexpr IID IID_IDropSource = {0x00000121, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr IID IID_IDropTarget = {0x00000122, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

struct IDropSource : IUnknown {
    // S_OK to go on, DRAGDROP_S_DROP or DRAGDROP_S_CANCEL to end the drag.
    virtual HRESULT QueryContinueDrag(BOOL escapePressed, DWORD keyState) = 0;
    // S_OK after setting a cursor, DRAGDROP_S_USEDEFAULTCURSORS otherwise.
    virtual HRESULT GiveFeedback(DWORD effect) = 0;

protected:
    ~IDropSource() = default;
};

// Points are in screen coordinates; *effect comes in as the effects the
// source allows and goes out as the target's choice.
struct IDropTarget : IUnknown {
    virtual HRESULT DragEnter(IDataObject* data, DWORD keyState, POINT point, DWORD* effect) = 0;
    virtual HRESULT DragOver(DWORD keyState, POINT point, DWORD* effect) = 0;
    virtual HRESULT DragLeave() = 0;
    virtual HRESULT Drop(IDataObject* data, DWORD keyState, POINT point, DWORD* effect) = 0;

protected:
    ~IDropTarget() = default;
};

// E_INVALIDARG for a null target, DRAGDROP_E_INVALIDHWND for a window that
// is not one, DRAGDROP_E_ALREADYREGISTERED for a second target.
HRESULT RegisterDragDrop(HWND hwnd, IDropTarget* target);
HRESULT RevokeDragDrop(HWND hwnd);
// E_INVALIDARG without a data object, a source or an effect to answer in.
HRESULT DoDragDrop(IDataObject* data, IDropSource* source, DWORD okEffects, DWORD* effect);

// The drag's key state now.
DWORD DragKeyState();
// The default feedback: the cursor of an effect (above).
HCURSOR DragCursorFor(DWORD effect);

// Drag and drop needs no set-up in a process of ours; these answer S_OK.
HRESULT OleInitialize(void* reserved);
void OleUninitialize();

}  // namespace win
