// The button image editor: a dialog (template 9115) with the enlarged
// picture, the tools (pencil, fill, pick colour, line, rectangle,
// ellipse), undo and redo, clear, moving by one pixel, a 16-colour palette
// with a transparent and a free colour, and a preview at real size.
#pragma once

#include "platform/mfc/dialogs/CDialog.h"
#include "toolkit/customize/editor/ImageEditorPicture.h"

#include <array>

namespace VNT {

// Commands of the editor.
constexpr int kEditorToolFirst = 9135;  // pencil .. ellipse: 9135-9140
constexpr int kEditorCopy = 9141;
constexpr int kEditorPaste = 9142;
constexpr int kEditorClear = 9143;
constexpr int kEditorUndo = 9144;
constexpr int kEditorRedo = 9145;
constexpr int kEditorImport = 9146;
constexpr int kEditorMoveLeft = 107;
constexpr int kEditorMoveDown = 108;
constexpr int kEditorMoveUp = 109;
constexpr int kEditorMoveRight = 110;
// Pickers: 0-15 the palette, 16 the transparent colour, 17 the free colour.
constexpr int kEditorPickerTransparent = 16;
constexpr int kEditorPickerFree = 17;

class CSTKImageEditorDlg : public win::CDialog {
    DECLARE_DYNAMIC(CSTKImageEditorDlg)
public:
    explicit CSTKImageEditorDlg(win::CWnd* parent = nullptr);

    // An empty start of the size (sides 1 to kEditorMaxSide; other sizes
    // are refused and leave the size as it was).
    win::BOOL SetImageSize(int width, int height);
    // Starts from a state (its size taken over); null keeps the size.
    void LoadImage(CSTKImageEditorPicture::State state);
    // The edited image (null when empty).
    CSTKImageEditorPicture::State GetImage() const { return m_picture.GetCurrent(); }
    CSTKImageEditorPicture& GetPicture() { return m_picture; }

    int GetCurrentTool() const { return m_nTool; }
    int GetPreviousTool() const { return m_nPreviousTool; }
    // Chooses a tool (0-5): the one in use is remembered as the previous
    // tool unless it is the colour picker.
    void SetTool(int tool);
    // The picker's colour goes back to the previous tool (after a pick).
    void RestorePreviousTool();

    win::COLORREF GetPickerColor(int picker) const;
    void SetPickerColor(int picker, win::COLORREF color);
    void SelectPicker(int picker);
    int GetSelectedPicker() const { return m_nSelectedPicker; }
    win::COLORREF GetDrawingColor() const { return GetPickerColor(m_nSelectedPicker); }

    // Runs an editor command (tool, undo, redo, clear, move, copy, paste,
    // import); FALSE for ids it does not know.
    win::BOOL RunCommand(int id);

    // Copy: the image on the clipboard as a picture, transparent pixels in
    // the button-face colour, an alpha image with its alpha. FALSE when
    // the image is empty or the clipboard cannot be opened.
    win::BOOL CopyImage();
    // Paste: the clipboard's picture drawn into a new state of the
    // editor's size (its button-face pixels transparent unless it carries
    // alpha). FALSE when there is none.
    win::BOOL PasteImage();
    // Import: an icon file (.ico, .cur) as an icon of the editor's size, a
    // bitmap or PNG file (.bmp, .dib, .png) as a bitmap, drawn into a new
    // state; a GIF or JPEG picture scaled to the editor's size. Other kinds
    // are refused; a file that does not load changes nothing. FALSE when
    // nothing was loaded.
    win::BOOL ImportFile(const char* path);

    win::BOOL OnInitDialog() override;
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;

    // The palette's colours in picker order.
    static const std::array<win::COLORREF, 16>& PaletteColors();

private:
    void buildControls();
    void updateButtons();
    win::BOOL importPicture(const char* path, bool gif);
    // A Windows or enhanced metafile played at the editor's size.
    win::BOOL importMetafile(const char* path);
    void paintPickers(win::HDC dc);
    void paintPreview(win::HDC dc);
    int pickerAt(win::POINT client) const;

    CSTKImageEditorPicture m_picture;
    int m_nImageWidth = 16;
    int m_nImageHeight = 16;
    int m_nTool = stkToolPencil;
    int m_nPreviousTool = -1;
    int m_nSelectedPicker = 0;
    std::array<win::COLORREF, 18> m_pickers{};
    std::array<win::RECT, 18> m_pickerRects{};
    win::RECT m_rcPreview{0, 0, 0, 0};
};

}  // namespace VNT
