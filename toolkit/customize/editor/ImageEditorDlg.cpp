/*
 * Runs a dialog for drawing small images: m_picture holds the image and its undo steps, while the
 * dialog keeps the chosen tool and the picker colours. Button clicks arrive as WM_COMMAND and go
 * through RunCommand, which changes the tool or the picture and then has updateButtons refresh the
 * buttons and repaint. buildControls lays everything out from the template's placeholders, and the
 * rectangles it stores serve both painting and hit testing. The cell size is worked out there from
 * the image size, so the size should be settled before the dialog opens.
 */
#include "toolkit/customize/editor/ImageEditorDlg.h"

#include "platform/comctl/button/ButtonMessages.h"
#include "platform/gdi/drawing/ControlDrawing.h"
#include "platform/gdi/drawing/Drawing.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/gdi/objects/SysColors.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/common/resources/ResourceManager.h"
#include "toolkit/controls/color/ColorDialog.h"
#include "platform/mfc/dialogs/CFileDialog.h"

#include <algorithm>
#include <string>

namespace VNT {

using win::CDialog;
IMPLEMENT_DYNAMIC(CSTKImageEditorDlg, CDialog)

namespace {

constexpr win::UINT kEditorTemplate = 9115;
// The ids from here to kEditorFreeId, apart from the filter string, name template children whose
// places buildControls reads.
constexpr int kEditorPictureId = 100;
constexpr int kEditorPreviewId = 101;
constexpr int kEditorColorsId = 102;
constexpr int kEditorToolsId = 103;
constexpr win::UINT kEditorImportFilter = 9178;
constexpr int kEditorMoveId = 104;
constexpr int kEditorTransparentId = 105;
constexpr int kEditorFreeId = 106;
// Swatches of 11 pixels, one every 13, leave a gap of 2 between neighbours.
constexpr int kEditorPickerSize = 11;
constexpr int kEditorPickerStep = 13;

// Packs red into the lowest byte, as COLORREF wants: (128, 0, 0) becomes 0x000080. Nothing is
// masked, so each part must lie in 0 to 255.
win::COLORREF editorColor(int r, int g, int b) {
    return static_cast<win::COLORREF>(r) | (static_cast<win::COLORREF>(g) << 8) | (static_cast<win::COLORREF>(b) << 16);
}

// Answers the child's window rectangle in the parent's client coordinates. A missing child gives
// an empty rectangle, which the paint methods skip and pickerAt cannot hit.
win::RECT editorChildRect(win::HWND parent, int id) {
    win::RECT r{0, 0, 0, 0};
    win::HWND child = win::GetDlgItem(parent, id);
    if (!child)
        return r;
    win::GetWindowRect(child, &r);
    win::POINT tl{r.left, r.top};
    win::POINT br{r.right, r.bottom};
    win::ScreenToClient(parent, &tl);
    win::ScreenToClient(parent, &br);
    return win::RECT{tl.x, tl.y, br.x, br.y};
}

// FillRect leaves out the right and bottom edges, so rectangles that share an edge meet without
// overlapping.
void editorSolid(win::HDC dc, const win::RECT& rect, win::COLORREF color) {
    win::HBRUSH brush = win::CreateSolidBrush(color);
    win::FillRect(dc, &rect, brush);
    win::DeleteObject(brush);
}

void editorFrame(win::HDC dc, win::RECT rect, win::COLORREF color) {
    win::HBRUSH brush = win::CreateSolidBrush(color);
    win::FrameRect(dc, &rect, brush);
    win::DeleteObject(brush);
}

// The short texts of the tool buttons, in the order they are laid out
// (four a row), and of the move buttons.
struct EditorButton {
    // Becomes the button's control id, so it decides what RunCommand does; the place in the array
    // decides only the position.
    int id;
    const char* text;
};
constexpr EditorButton kEditorToolButtons[] = {
    {9135, "P"}, {9136, "F"}, {9144, "<"}, {9145, ">"}, {9137, "K"}, {9138, "/"},
    {9141, "C"}, {9142, "V"}, {9139, "R"}, {9140, "O"}, {9143, "X"}, {9146, "I"},
};
constexpr EditorButton kEditorMoveButtons[] = {
    {107, "\xE2\x86\x90"}, {108, "\xE2\x86\x93"}, {109, "\xE2\x86\x91"}, {110, "\xE2\x86\x92"}};

}  // namespace

// The order matches the two rows of eight laid out in buildControls, so colour i + 8 sits below
// colour i: dark red (index 2) is above bright red (index 10). The array is built on the first
// call and shared afterwards.
const std::array<win::COLORREF, 16>& CSTKImageEditorDlg::PaletteColors() {
    static const std::array<win::COLORREF, 16> colors = {
        editorColor(0, 0, 0),       editorColor(128, 128, 128), editorColor(128, 0, 0), editorColor(128, 128, 0),
        editorColor(0, 128, 0),     editorColor(0, 128, 128),   editorColor(0, 0, 128), editorColor(128, 0, 128),
        editorColor(255, 255, 255), editorColor(192, 192, 192), editorColor(255, 0, 0), editorColor(255, 255, 0),
        editorColor(0, 255, 0),     editorColor(0, 255, 255),   editorColor(0, 0, 255), editorColor(255, 0, 255),
    };
    return colors;
}

CSTKImageEditorDlg::CSTKImageEditorDlg(win::CWnd* parent) {
    m_pParentWnd = parent;
    win::DWORD size = 0;
    // Without the template the dialog is not initialised for DoModal, but the colours and the
    // picture below are still set up.
    if (const void* data = CSTKResourceManager::Instance().LoadDialogTemplate(kEditorTemplate, &size))
        InitModalIndirect(static_cast<const win::BYTE*>(data), size, parent);
    for (std::size_t i = 0; i < 16; ++i)
        m_pickers[i] = PaletteColors()[i];
    m_pickers[kEditorPickerTransparent] = kEditorKeyColor;
    m_pickers[kEditorPickerFree] = editorColor(255, 255, 255);
    m_picture.SetDialog(this);
    m_picture.Reset(nullptr, m_nImageWidth, m_nImageHeight);
}

// Refuses a bad size before changing anything. The lower limit of 1 also keeps the divisions in
// buildControls away from zero. An accepted size resets the picture without handing it an image.
win::BOOL CSTKImageEditorDlg::SetImageSize(int width, int height) {
    if (width < 1 || height < 1 || width > kEditorMaxSide || height > kEditorMaxSide)
        return win::FALSE;
    m_nImageWidth = width;
    m_nImageHeight = height;
    m_picture.Reset(nullptr, width, height);
    return win::TRUE;
}

void CSTKImageEditorDlg::LoadImage(CSTKImageEditorPicture::State state) {
    if (!state)
        return;
    m_nImageWidth = state->Width();
    m_nImageHeight = state->Height();
    // The picture gets its own copy of the bitmap, so it does not share the caller's object.
    m_picture.Reset(std::make_shared<CSTKImageEditorPicture::CAlphaBitmap>(*state), m_nImageWidth, m_nImageHeight);
}

void CSTKImageEditorDlg::SetTool(int tool) {
    if (tool < stkToolPencil || tool > stkToolEllipse)
        return;
    // The pick tool is never remembered, so picking a colour can return to the drawing tool.
    // Pencil, pick, pick still leaves pencil as the previous tool.
    if (m_nTool != stkToolPick)
        m_nPreviousTool = m_nTool;
    m_nTool = tool;
    updateButtons();
}

void CSTKImageEditorDlg::RestorePreviousTool() {
    // A remembered value below stkToolPencil leaves the current tool in place.
    if (m_nPreviousTool >= stkToolPencil)
        m_nTool = m_nPreviousTool;
    updateButtons();
}

// An index out of range answers 0, which is also the value of black.
win::COLORREF CSTKImageEditorDlg::GetPickerColor(int picker) const {
    return picker >= 0 && picker < static_cast<int>(m_pickers.size()) ? m_pickers[static_cast<std::size_t>(picker)] : 0;
}

void CSTKImageEditorDlg::SetPickerColor(int picker, win::COLORREF color) {
    // Keeps only the red, green and blue bytes: 0xFF112233 is stored as 0x00112233.
    if (picker >= 0 && picker < static_cast<int>(m_pickers.size()))
        m_pickers[static_cast<std::size_t>(picker)] = color & 0x00FFFFFF;
    // Colours can be set before the window exists. Swatches are painted by the dialog itself, so a
    // change shows only after a repaint.
    if (GetSafeHwnd())
        win::InvalidateRect(GetSafeHwnd(), nullptr, win::FALSE);
}

void CSTKImageEditorDlg::SelectPicker(int picker) {
    if (picker >= 0 && picker < static_cast<int>(m_pickers.size()))
        m_nSelectedPicker = picker;
    if (GetSafeHwnd())
        win::InvalidateRect(GetSafeHwnd(), nullptr, win::FALSE);
}

// Answers TRUE when the id was one of the editor's commands; FALSE lets WindowProc pass it on to
// CDialog.
win::BOOL CSTKImageEditorDlg::RunCommand(int id) {
    // Tool ids run consecutively from kEditorToolFirst in the order of the tool values, so
    // subtracting the base gives the tool. SetTool refreshes the buttons itself, hence the early
    // return.
    if (id >= kEditorToolFirst && id <= kEditorToolFirst + stkToolEllipse) {
        SetTool(id - kEditorToolFirst);
        return win::TRUE;
    }
    switch (id) {
    case kEditorUndo: m_picture.Undo(); break;
    case kEditorRedo: m_picture.Redo(); break;
    case kEditorClear: m_picture.ClearImage(); break;
    case kEditorMoveLeft: m_picture.MoveImage(-1, 0); break;
    // Image rows count downwards, so moving down is +1 and moving up is -1.
    case kEditorMoveDown: m_picture.MoveImage(0, 1); break;
    case kEditorMoveUp: m_picture.MoveImage(0, -1); break;
    case kEditorMoveRight: m_picture.MoveImage(1, 0); break;
    case kEditorCopy: CopyImage(); break;
    case kEditorPaste: PasteImage(); break;
    case kEditorImport: {
        win::CFileDialog dialog(win::TRUE, nullptr, nullptr, win::OFN_FILEMUSTEXIST | win::OFN_HIDEREADONLY,
                                CSTKResourceManager::Instance().LoadString(kEditorImportFilter).GetString(), this);
        if (dialog.DoModal() == win::IDOK)
            ImportFile(dialog.GetPathName().GetString());
        break;
    }
    default: return win::FALSE;
    }
    // Any of these commands may change the undo and redo counts or the image, so the buttons and
    // the preview are refreshed together.
    updateButtons();
    return win::TRUE;
}

win::BOOL CSTKImageEditorDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    buildControls();
    // Has to follow buildControls, which creates the buttons whose state is set here.
    updateButtons();
    return win::TRUE;
}

void CSTKImageEditorDlg::buildControls() {
    const win::HWND self = GetSafeHwnd();
    // The picture: whole cells of the placeholder's size, plus its frame.
    if (win::HWND placeholder = win::GetDlgItem(self, kEditorPictureId)) {
        const win::RECT r = editorChildRect(self, kEditorPictureId);
        // Rounds down to whole pixels: a placeholder 330 wide and an image 32 wide give cells of
        // 10 and a window of 32 * 10 + 1 = 321. The minimum of 1 keeps cells visible when the
        // image is larger than the placeholder.
        const int cellW = std::max(1, static_cast<int>(r.right - r.left) / m_nImageWidth);
        const int cellH = std::max(1, static_cast<int>(r.bottom - r.top) / m_nImageHeight);
        m_picture.SetCellSize(cellW, cellH);
        // The picture takes over the placeholder's window, which is then resized to fit the cells
        // exactly.
        m_picture.SubclassWindow(placeholder);
        win::MoveWindow(placeholder, r.left, r.top, m_nImageWidth * cellW + 1, m_nImageHeight * cellH + 1, win::TRUE);
    }
    // Buttons created by hand do not take on the dialog's font, so it is fetched here and sent to
    // each of them.
    const win::HFONT font = reinterpret_cast<win::HFONT>(win::SendMessage(self, win::WM_GETFONT, 0, 0));
    const auto place = [&](int anchorId, const EditorButton* buttons, int count) {
        const win::RECT anchor = editorChildRect(self, anchorId);
        for (int i = 0; i < count; ++i) {
            // Four buttons a row, touching, since the step equals their size of 23. Button 5 falls
            // in column 1 of row 1, at anchor.left + 16 and anchor.top + 19.
            const int x = anchor.left - 7 + (i % 4) * 23;
            const int y = anchor.top - 4 + (i / 4) * 23;
            // For a child window the menu argument carries the control id, which comes back in
            // WM_COMMAND.
            win::HWND button = win::CreateWindowEx(
                0, "BUTTON", buttons[i].text, win::WS_CHILD | win::WS_VISIBLE | win::BS_PUSHBUTTON, x, y, 23, 23, self,
                reinterpret_cast<win::HMENU>(static_cast<std::uintptr_t>(buttons[i].id)), nullptr, nullptr);
            if (button && font)
                win::SendMessage(button, win::WM_SETFONT, reinterpret_cast<win::WPARAM>(font), 0);
        }
    };
    place(kEditorToolsId, kEditorToolButtons, static_cast<int>(std::size(kEditorToolButtons)));
    place(kEditorMoveId, kEditorMoveButtons, static_cast<int>(std::size(kEditorMoveButtons)));
    const win::RECT colors = editorChildRect(self, kEditorColorsId);
    for (int i = 0; i < 16; ++i) {
        // Eight swatches a row: colour 9 lands in column 1 of row 1, at colors.left + 13 and
        // colors.top + 9.
        const int x = colors.left + (i % 8) * kEditorPickerStep;
        const int y = colors.top - 4 + (i / 8) * kEditorPickerStep;
        m_pickerRects[static_cast<std::size_t>(i)] = win::RECT{x, y, x + kEditorPickerSize, y + kEditorPickerSize};
    }
    // The transparent and free colours and the preview are painted by the
    // dialog in their placeholders' places.
    m_pickerRects[kEditorPickerTransparent] = editorChildRect(self, kEditorTransparentId);
    m_pickerRects[kEditorPickerFree] = editorChildRect(self, kEditorFreeId);
    m_rcPreview = editorChildRect(self, kEditorPreviewId);
    // Hidden, the placeholders cannot draw over what the dialog paints in their places.
    for (int id : {kEditorTransparentId, kEditorFreeId, kEditorPreviewId})
        if (win::HWND h = win::GetDlgItem(self, id))
            win::ShowWindow(h, win::SW_HIDE);
}

void CSTKImageEditorDlg::updateButtons() {
    const win::HWND self = GetSafeHwnd();
    // SetTool can be called before the dialog is shown, when there are no buttons to update.
    if (!self)
        return;
    if (win::HWND h = win::GetDlgItem(self, kEditorUndo))
        win::EnableWindow(h, m_picture.GetUndoCount() > 0);
    if (win::HWND h = win::GetDlgItem(self, kEditorRedo))
        win::EnableWindow(h, m_picture.GetRedoCount() > 0);
    // BM_SETSTATE changes only the pushed look and sends no click, so RunCommand is not entered
    // again. The loop also releases the button of the tool used before.
    for (int tool = stkToolPencil; tool <= stkToolEllipse; ++tool)
        if (win::HWND h = win::GetDlgItem(self, kEditorToolFirst + tool))
            win::SendMessage(h, win::BM_SETSTATE, tool == m_nTool, 0);
    win::InvalidateRect(self, nullptr, win::FALSE);
}

// Answers the index of the swatch under the point, or -1. Right and bottom edges are excluded: a
// palette swatch starting at x = 100 covers 100 to 110, and 111 and 112 belong to the gap.
int CSTKImageEditorDlg::pickerAt(win::POINT client) const {
    for (std::size_t i = 0; i < m_pickerRects.size(); ++i) {
        const win::RECT& r = m_pickerRects[i];
        if (client.x >= r.left && client.x < r.right && client.y >= r.top && client.y < r.bottom)
            return static_cast<int>(i);
    }
    return -1;
}

void CSTKImageEditorDlg::paintPickers(win::HDC dc) {
    for (std::size_t i = 0; i < m_pickers.size(); ++i) {
        win::RECT r = m_pickerRects[i];
        if (r.right <= r.left)
            continue;
        // Goes by the colour and not the index, so any picker holding the key colour is drawn this
        // way.
        if (m_pickers[i] == kEditorKeyColor) {
            // The transparent colour shows as four quarters.
            const int mx = (r.left + r.right) / 2;
            const int my = (r.top + r.bottom) / 2;
            editorSolid(dc, win::RECT{r.left, r.top, mx, my}, editorColor(235, 235, 235));
            editorSolid(dc, win::RECT{mx, r.top, r.right, my}, editorColor(255, 255, 255));
            editorSolid(dc, win::RECT{r.left, my, mx, r.bottom}, editorColor(255, 255, 255));
            editorSolid(dc, win::RECT{mx, my, r.right, r.bottom}, editorColor(235, 235, 235));
        } else {
            editorSolid(dc, r, m_pickers[i]);
        }
        // Three nested one-pixel frames, black, white and black, keep the selection visible on any
        // colour. On a palette swatch of 11 pixels, 5 remain in the middle.
        if (static_cast<int>(i) == m_nSelectedPicker) {
            editorFrame(dc, r, 0);
            r = win::RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
            editorFrame(dc, r, editorColor(255, 255, 255));
            r = win::RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
            editorFrame(dc, r, 0);
        } else {
            editorFrame(dc, r, win::GetSysColor(win::COLOR_3DDKSHADOW));
        }
    }
}

void CSTKImageEditorDlg::paintPreview(win::HDC dc) {
    if (m_rcPreview.right <= m_rcPreview.left)
        return;
    const win::COLORREF face = win::GetSysColor(win::COLOR_BTNFACE);
    const int x0 = m_rcPreview.left;
    // Centres the image vertically at one screen pixel per image pixel: a placeholder from 20 to
    // 80 and a height of 32 give y0 = 34. Horizontally it starts at the placeholder's left edge.
    const int y0 = (m_rcPreview.top + m_rcPreview.bottom - m_nImageHeight) / 2;
    win::RECT frame{x0 - 4, y0 - 4, x0 + m_nImageWidth + 4, y0 + m_nImageHeight + 4};
    win::DrawEdge(dc, &frame, win::EDGE_SUNKEN, win::BF_RECT);
    const auto& state = m_picture.GetCurrent();
    for (int y = 0; y < m_nImageHeight; ++y)
        for (int x = 0; x < m_nImageWidth; ++x) {
            // With no image yet, every pixel counts as transparent and comes out as the button
            // face.
            win::COLORREF c = state ? state->GetColor(x, y) : kEditorKeyColor;
            if (state && state->IsAlpha()) {
                // Blended over the button face.
                const int a = state->GetAlpha(x, y);
                // Weights one colour byte by alpha: 255 gives the image, 0 the face. With s = 200,
                // f = 240 and a = 128 the result is 56080 / 255 = 219, rounded down.
                const auto mix = [&](int shift) {
                    const int s = static_cast<int>((c >> shift) & 0xFF);
                    const int f = static_cast<int>((face >> shift) & 0xFF);
                    return (s * a + f * (255 - a)) / 255;
                };
                c = editorColor(mix(0), mix(8), mix(16));
            } else if (c == kEditorKeyColor) {
                c = face;
            }
            win::SetPixel(dc, x0 + x, y0 + y, c);
        }
}

win::LRESULT CSTKImageEditorDlg::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    switch (message) {
    case win::WM_COMMAND: {
        const int id = static_cast<int>(wParam & 0xFFFF);
        // Ids the editor does not know, such as OK and Cancel, go on to CDialog below.
        if (RunCommand(id))
            return 0;
        break;
    }
    case win::WM_LBUTTONDOWN: {
        // The casts to short keep the sign, so 0xFFFF is read as -1 and not 65535.
        const win::POINT p{static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF)};
        const int picker = pickerAt(p);
        // Tested before the general case because this swatch asks for a colour first. Cancelling
        // leaves both the colour and the selection as they were.
        if (picker == kEditorPickerFree) {
            CSTColorDialog dialog(m_pickers[kEditorPickerFree], m_pickers[kEditorPickerFree], 0, this);
            if (dialog.DoModal() == win::IDOK) {
                SetPickerColor(kEditorPickerFree, dialog.GetNewColor());
                SelectPicker(kEditorPickerFree);
            }
            return 0;
        }
        if (picker >= 0) {
            SelectPicker(picker);
            return 0;
        }
        break;
    }
    case win::WM_PAINT: {
        // The default handling comes first: it validates the window and paints the background, and
        // the swatches and preview then go on top. They use a DC from GetDC, which is not clipped
        // to the update region.
        const win::LRESULT result = CDialog::WindowProc(message, wParam, lParam);
        win::HDC dc = win::GetDC(GetSafeHwnd());
        paintPickers(dc);
        paintPreview(dc);
        win::ReleaseDC(GetSafeHwnd(), dc);
        return result;
    }
    default: break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

}  // namespace VNT
