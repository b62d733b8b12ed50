// The enlarged picture of the button image editor: one image state (pixels
// of the edited button image, ordinary with a transparent key colour or
// 32-bit with straight alpha), the drawing tools that change it cell by
// cell, and sixteen levels of undo with redo.
#pragma once

#include "platform/mfc/controls/CStatic.h"
#include "platform/win/WinBase.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace VNT {

class CSTKImageEditorDlg;

// The colour that stands for a transparent pixel of an ordinary image.
constexpr win::COLORREF kEditorKeyColor = 0x00FFFEFF;  // red 255, green 254, blue 255
// The undo list keeps at most this many states.
constexpr int kEditorUndoDepth = 16;
// Sides of an edited image are bounded (the image sizes of bars).
constexpr int kEditorMaxSide = 256;

// Tools of the editor (command id = 9135 + tool).
enum STKEditorTool { stkToolPencil = 0, stkToolFill, stkToolPick, stkToolLine, stkToolRectangle, stkToolEllipse };

class CSTKImageEditorPicture : public win::CStatic {
    DECLARE_DYNAMIC(CSTKImageEditorPicture)
public:
    // One image state: width x height pixels, rows from the top. Each pixel
    // is a colour (0x00BBGGRR) and, in an alpha state, an alpha byte.
    class CAlphaBitmap {
    public:
        CAlphaBitmap(int width, int height, win::BOOL alpha);
        int Width() const { return m_nWidth; }
        int Height() const { return m_nHeight; }
        win::BOOL IsAlpha() const { return m_bAlpha; }
        win::COLORREF GetColor(int x, int y) const;
        int GetAlpha(int x, int y) const;
        void SetPixel(int x, int y, win::COLORREF color, int alpha);
        // Every pixel transparent (the key colour, alpha 0).
        void Clear();

    private:
        int m_nWidth;
        int m_nHeight;
        win::BOOL m_bAlpha;
        std::vector<win::COLORREF> m_colors;
        std::vector<std::uint8_t> m_alpha;
    };
    using State = std::shared_ptr<CAlphaBitmap>;

    CSTKImageEditorPicture();
    void SetDialog(CSTKImageEditorDlg* dialog) { m_pDialog = dialog; }
    // The owning dialog's tool; the pencil without one.
    int GetCurrentTool() const;
    // The cursor resource the tool shows (9113 pencil, 9112 fill, 9111 pick,
    // 9110 every other value).
    static int CursorIdForTool(int tool);

    // Starts over with the state (null: all transparent); lists emptied.
    void Reset(State state, int width, int height);
    const State& GetCurrent() const { return m_current; }
    int ImageWidth() const { return m_nImageWidth; }
    int ImageHeight() const { return m_nImageHeight; }
    int GetUndoCount() const { return static_cast<int>(m_undo.size()); }
    int GetRedoCount() const { return static_cast<int>(m_redo.size()); }
    // The colour of a cell of the current state (the key colour when none).
    win::COLORREF CellColor(int x, int y) const;

    // The tool's action at a cell: press, move while pressed, release.
    void ToolDown(win::POINT cell);
    void ToolMove(win::POINT cell);
    void ToolUp();
    win::BOOL IsTracking() const { return m_bTracking; }

    win::BOOL Undo();
    win::BOOL Redo();
    void ClearImage();
    // Shifts the image by one pixel (dx, dy each -1, 0 or 1); pixels moved
    // out are lost, uncovered ones transparent.
    void MoveImage(int dx, int dy);
    // A new state from outside (paste, import) committed as an edit.
    void SetNewState(State state);

    // The cell size in screen pixels (at least 1).
    void SetCellSize(int width, int height);
    win::SIZE GetCellSize() const { return win::SIZE{m_nCellWidth, m_nCellHeight}; }

    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;

private:
    State copyOrEmpty(const State& state) const;
    void commit();
    void drawShape(win::POINT to);
    void repaint();
    void paint();

    CSTKImageEditorDlg* m_pDialog = nullptr;
    State m_current;
    State m_previous;
    std::deque<State> m_undo;
    std::deque<State> m_redo;
    int m_nImageWidth = 16;
    int m_nImageHeight = 16;
    int m_nCellWidth = 1;
    int m_nCellHeight = 1;
    win::BOOL m_bTracking = win::FALSE;
    win::POINT m_ptStart{0, 0};
    win::COLORREF m_clrStroke = 0;
    win::HCURSOR m_cursors[4] = {nullptr, nullptr, nullptr, nullptr};
};

// Turns 32-bit pixels with premultiplied alpha (bytes blue, green, red,
// alpha) into straight ones: an all-zero pixel becomes the transparent key
// colour with alpha 0; a pixel with alpha gets each colour byte x 255 /
// alpha (fraction dropped, at most 255). Nothing for null or no pixels.
void STKUnpremultiplyAlpha(std::uint8_t* bits, unsigned count);

}  // namespace VNT
