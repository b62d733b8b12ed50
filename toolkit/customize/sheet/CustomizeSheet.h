// The customise sheet of a frame's command bars: Toolbars and Commands
// pages (the caller may add more, such as Options, before running it). It
// runs modeless over its own loop with the bars in customise mode, where a
// click on a bar's control selects it, a drag moves or copies it and a
// right click opens the control's context menu; clicks and keys meant for
// the rest of the frame are ignored. One sheet runs at a time per process.
#pragma once

#include "platform/mfc/dialogs/CPropertySheet.h"
#include "platform/mfc/strings/CString.h"
#include "toolkit/common/images/ImageManager.h"
#include "toolkit/commandbars/controls/ControlButton.h"
#include "toolkit/commandbars/controls/ControlKinds.h"

#include <string>
#include <vector>

namespace VNT {

// Adds extended-style bits to a window (null: nothing) and lets its frame
// be laid out again (a scroll bar may move to the other side).
void STKAddExStyle(win::HWND hwnd, win::DWORD bits);

class CSTKCommandBars;
class CSTKControl;
class CSTKImageManagerIcon;
class CSTKCustomizeCommandsPage;
class CSTKCustomizeToolbarsPage;
class CSTKPopupBar;

// The commands of the context menu of a selected control.
constexpr int kCustomizeReset = 9123;
constexpr int kCustomizeDelete = 9124;
constexpr int kCustomizeName = 9125;
constexpr int kCustomizeCopyImage = 9126;
constexpr int kCustomizePasteImage = 9127;
constexpr int kCustomizeResetImage = 9128;
constexpr int kCustomizeEditImage = 9129;
constexpr int kCustomizeChangeImage = 9130;
constexpr int kCustomizeDefaultStyle = 9131;
constexpr int kCustomizeImageAndText = 9132;
constexpr int kCustomizeTextOnly = 9133;
constexpr int kCustomizeBeginGroup = 9134;
// The site hears of a bar added (lParam... wParam the bar) and of a bar about
// to be deleted.
constexpr win::UINT kSiteCustomBarAdded = 10341;
constexpr win::UINT kSiteCustomBarDeleting = 10342;
// The sheet posts itself this to take the focus back from the site.
constexpr win::UINT kCustomizeTakeFocus = 0x8130;

class CSTKCustomizeSheet : public win::CPropertySheet {
    DECLARE_DYNAMIC(CSTKCustomizeSheet)
public:
    // A button of the context menu: its command goes to the sheet.
    // A button of the palette (Change Button Image) shows an image of the
    // sheet's palette and tells the sheet which one was chosen.
    class CCustomizeButton : public CSTKControlButton {
    public:
        void OnExecute() override;
        CSTKImageManagerIcon* GetImage(int width = 0) const override;
        void SetPalette(CSTKImageManager* palette) { m_pPalette = palette; }

    private:
        CSTKImageManager* m_pPalette = nullptr;
    };
    // The name box of the context menu: Enter, or leaving it while it has
    // the focus, renames the selected control.
    class CCustomizeEdit : public CSTKControlEdit {
    public:
        CCustomizeEdit();
        void OnExecute() override;
    };

    explicit CSTKCustomizeSheet(CSTKCommandBars* commandBars, int selectPage = 0);
    ~CSTKCustomizeSheet() override;
    CSTKCustomizeSheet(const CSTKCustomizeSheet&) = delete;
    CSTKCustomizeSheet& operator=(const CSTKCustomizeSheet&) = delete;

    // Runs the sheet: Cancel (2) at once when another sheet runs, else the
    // result once it closes (Close answers Cancel).
    win::INT_PTR DoModal() override;
    // A customise sheet is running in this process.
    static win::BOOL IsRunning();

    CSTKCommandBars* GetCommandBars() const { return m_pCommandBars; }
    win::CWnd* GetSite() const { return m_pSite; }
    CSTKCustomizeToolbarsPage* GetToolbarsPage() const { return m_pToolbarsPage; }
    CSTKCustomizeCommandsPage* GetCommandsPage() const { return m_pCommandsPage; }

    // The confirmation box of the pages (the answer of MessageBox).
    virtual int AskUser(const win::CString& text, win::UINT type);
    // The error box of the pages.
    virtual void ShowError(const win::CString& text);

    // The context menu of the selected control at the screen point.
    void ShowControlMenu(win::POINT screen);
    CSTKPopupBar* GetContextMenu() const { return m_pContextMenu; }
    // Runs a command of the context menu on the selected control; FALSE
    // when there is none or the id is not a menu command.
    win::BOOL RunControlCommand(int id);
    // Whether the command applies to the selected control now, and whether
    // it shows checked.
    win::BOOL IsControlCommandEnabled(int id, win::BOOL* checked = nullptr) const;
    // Renames the selected control (the name box).
    void SetControlCaption(const win::CString& caption);
    // Edits the selected control's button image in the image editor; on OK
    // a non-empty result becomes the control's own custom image (a new
    // image id, so controls that shared an image stop sharing it). FALSE
    // when nothing changed.
    win::BOOL EditControlImage();
    // Pastes button images copied from a control onto the selected one as
    // a new custom image of its own. FALSE when nothing was pasted (no
    // images on the clipboard, unreadable ones, or no image id left).
    win::BOOL PasteControlImage();
    // The palette of Change Button Image: the 16 x 16 images of bitmap
    // 9103, ids 1 to n.
    CSTKImageManager& GetPaletteImages() { return m_paletteImages; }
    int GetPaletteImageCount() const { return m_nPaletteImages; }
    // Fills the palette's popup tool bar with one button per image the
    // first time it is about to show; later calls change nothing.
    void FillPalette();
    // A palette button was chosen: the image its command applies.
    void ChoosePaletteImage(int imageId) { m_nChosenPaletteImage = imageId; }
    // Gives the selected control the palette image as a new custom image of
    // its own; FALSE when the image is not one icon of the palette.
    win::BOOL ApplyPaletteImage(int imageId);
    // The image editor while one runs for this sheet (else null).
    class CSTKImageEditorDlg* GetImageEditor() const {
        return m_pImageEditor;
    }

    // The page whose tab mnemonic the key types (Alt+key), or -1.
    int FindMnemonicPage(win::UINT key) const;

    win::BOOL PreTranslateMessage(win::MSG* msg) override;
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;

    // Ordinary messages of the loop that the sheet keeps from the frame:
    // TRUE when the message is swallowed.
    win::BOOL FilterMessage(const win::MSG& msg);

private:
    void buildContextMenu();
    void loadPalette();
    void initWindow();
    // Right to left: the sheet's styles and its children in mirrored places.
    void mirrorWindow();

    CSTKCommandBars* m_pCommandBars;
    win::CWnd* m_pSite;
    CSTKCustomizeToolbarsPage* m_pToolbarsPage;
    CSTKCustomizeCommandsPage* m_pCommandsPage;
    CSTKPopupBar* m_pContextMenu = nullptr;
    class CSTKImageEditorDlg* m_pImageEditor = nullptr;
    CSTKImageManager m_paletteImages;
    int m_nPaletteImages = 0;
    int m_nChosenPaletteImage = 0;
};

// Opens the customise sheet of the frame's command bars with the Options
// page and the Commands page's categories from the menu resource (0: none):
// what the frame's customise command (35001) runs. Answers the sheet's
// result (Cancel when one is already open).
win::INT_PTR STKRunCustomizeSheet(CSTKCommandBars* commandBars, win::CWnd* frame, win::UINT menuId = 0);
// The same with the categories from a menu handle (null: none).
win::INT_PTR STKRunCustomizeSheetForMenu(CSTKCommandBars* commandBars, win::CWnd* frame, win::HMENU menu);

}  // namespace VNT
