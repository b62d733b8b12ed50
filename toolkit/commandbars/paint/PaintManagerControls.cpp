// How controls are measured and drawn in tool bars and popups, through
// the look's abstract operations: captions with mnemonics, captions beside
// and below icons, edit and combo box labels, the special buttons of bars
// and the floating caption.
#include "platform/gdi/drawing/Blits.h"
#include "platform/gdi/drawing/DeviceContexts.h"
#include "platform/gdi/drawing/Drawing.h"
#include "platform/gdi/images/Dib.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/gdi/text/Text.h"
#include "platform/mfc/window/CDC.h"
#include "platform/window/Painting.h"
#include "toolkit/commandbars/bars/CommandBar.h"
#include "toolkit/commandbars/controls/Control.h"
#include "toolkit/commandbars/controls/ControlKinds.h"
#include "toolkit/commandbars/paint/PaintManager.h"
#include "toolkit/common/drawing/DrawHelpers.h"
#include "toolkit/common/images/ImageManagerIcon.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace VNT {

namespace {

// A control without a parent is treated as standing in a normal bar, and barPosition below puts it
// at the top, so the measuring code can run before a control has been placed in a bar.
int barType(const CSTKControl* control) {
    return control->GetParent() ? control->GetParent()->GetType() : stkBarTypeNormal;
}

int barPosition(const CSTKControl* control) {
    return control->GetParent() ? control->GetParent()->GetPosition() : stkBarTop;
}

// Popup items of this style show their description below the caption.
constexpr int kStyleCaptionAndDescription = 5;

// Bars docked at the left or right run downwards: their captions are turned and their widths and
// heights swap roles. The popup position does not count here, though DrawSpecialControl does count
// it as vertical.
bool verticalPosition(int position) { return position == stkBarLeft || position == stkBarRight; }

// An empty text is measured as one space, so that its height is still that of a line. Its width is
// then a space's width and not 0, which is why callers that place something behind the text test
// for emptiness and use 0 themselves.
win::SIZE textExtent(win::CDC* dc, const win::CString& text) {
    const win::CString measured = text.IsEmpty() ? win::CString(" ") : text;
    return dc->GetTextExtent(measured, measured.GetLength());
}

// Works on a copy, because StripMnemonics changes its argument in place. Widths are measured on
// this form, since the ampersands of mnemonics take no room when the caption is drawn.
win::CString stripped(const win::CString& text) {
    win::CString out = text;
    CSTKDrawHelpers::StripMnemonics(out);
    return out;
}

// A DC for measuring when the caller gave none: the screen's.
class MeasureDC {
public:
    // With a null DC the screen's is borrowed and wrapped in own_, so dc_ then points into this
    // very object. That is why the class cannot be copied, and why the pointer from get() must not
    // be used after the scope ends.
    explicit MeasureDC(win::CDC* given) : dc_(given) {
        if (!dc_) {
            screen_ = win::GetDC(nullptr);
            own_.Attach(screen_);
            dc_ = &own_;
        }
    }
    ~MeasureDC() {
        // Runs just for a borrowed DC; one given by the caller is left as it was. Detach comes
        // first so that own_ no longer holds the handle when it goes back to the system and when
        // own_ itself is destroyed.
        if (screen_) {
            own_.Detach();
            win::ReleaseDC(nullptr, screen_);
        }
    }
    MeasureDC(const MeasureDC&) = delete;
    MeasureDC& operator=(const MeasureDC&) = delete;
    win::CDC* get() const { return dc_; }

private:
    win::CDC* dc_;
    win::CDC own_;
    win::HDC screen_ = nullptr;
};

void fillSquare(win::CDC* dc, const win::RECT& rect, win::COLORREF color) { dc->FillSolidRect(&rect, color); }

// Selects a font for the life of the scope.
class FontScope {
public:
    // A null font, or one that was never created, selects nothing: the DC keeps its font and the
    // destructor has nothing to put back. A font must outlive its scope, so a local font is
    // declared before the FontScope that selects it.
    FontScope(win::CDC* dc, win::CFont* font)
        : dc_(dc), old_(font && font->GetSafeHandle() ? dc->SelectObject(font) : nullptr) {}
    ~FontScope() {
        if (old_)
            dc_->SelectObject(old_);
    }
    FontScope(const FontScope&) = delete;
    FontScope& operator=(const FontScope&) = delete;

private:
    win::CDC* dc_;
    win::CFont* old_;
};

}  // namespace

// Edits and combo boxes are tested before the kind of bar, so they reach their own routines in
// popups as well. What remains is split by bar: popup items go to DrawPopupBarControl, which a
// look may override, the others to DrawControlToolBarParent. The measuring DC lives until the
// return, so the routines called here can measure without a test for null.
win::CSize CSTKPaintManager::DrawControl(win::CDC* dc, CSTKControl* control, win::BOOL draw) {
    MeasureDC measure(dc);
    dc = measure.get();
    if (control->GetType() == stkControlEdit)
        return DrawControlEdit(dc, control, draw);
    if (control->GetType() == stkControlComboBox)
        return DrawControlComboBox(dc, control, draw);
    if (barType(control) == stkBarTypePopup)
        return DrawPopupBarControl(dc, control, draw);
    return DrawControlToolBarParent(dc, control, draw);
}

// Width here means the length along the bar. In a vertical bar the control's width therefore
// replaces cy and its height cx: a computed 22 x 60 with a width of 100 and no height set becomes
// 22 x 100. Zero or a negative value leaves the computed size alone.
win::CSize CSTKPaintManager::ApplyControlSize(CSTKControl* control, int cx, int cy, win::BOOL vertical) const {
    const int w = control->GetWidth(), h = control->GetHeight();
    if (vertical) {
        if (w > 0)
            cy = w;
        if (h > 0)
            cx = h;
    } else {
        if (w > 0)
            cx = w;
        if (h > 0)
            cy = h;
    }
    return win::CSize(cx, cy);
}

// Captions below icons go with the bar's large icons. A ribbon bar is left out of this rule, as is
// a control without a parent; both take the size the control itself answers.
win::SIZE CSTKPaintManager::GetControlIconSize(CSTKControl* control) const {
    CSTKCommandBar* bar = control->GetParent();
    if (control->GetStyle() == stkButtonIconAndCaptionBelow && bar && bar->GetType() != stkBarTypeRibbon)
        return bar->GetLargeIconSize();
    return control->GetIconSizeOrBar();
}

// A null bar counts as a tool bar, not as a menu bar, and gets m_bFlatToolBar.
win::BOOL CSTKPaintManager::IsFlatToolBar(CSTKCommandBar* bar) const {
    return bar && bar->GetType() == stkBarTypeMenuBar ? m_bFlatMenuBar : m_bFlatToolBar;
}

// Gathers the control's state for the overload that does the arithmetic. Style and bar are passed
// independently, and it is the overload that decides which of them counts.
win::RECT CSTKPaintManager::GetSplitButtonCommandRect(CSTKControl* control) {
    const int type = barType(control);
    return GetSplitButtonCommandRect(control->GetRect(), type == stkBarTypePopup,
                                     control->GetStyle() == stkButtonIconAndCaptionBelow,
                                     verticalPosition(barPosition(control)));
}

// The colour is asked for as if the control stood unpressed and unchecked in a normal bar at the
// top, whatever its real bar is; the control itself is not consulted. The look may answer with a
// table entry or a literal colour, and GetColor resolves both.
void CSTKPaintManager::DrawDropDownGlyph(win::CDC* dc, CSTKControl*, win::POINT point, win::BOOL selected,
                                         win::BOOL popuped, int enabled, win::BOOL vertical) {
    const win::COLORREF color = GetColor(static_cast<int>(
        GetRectangleTextColor(selected, win::FALSE, enabled, 0, popuped, stkBarTypeNormal, stkBarTop)));
    DrawDropDownArrow(dc, point, color, vertical);
}

// The result is what the look answers, a table entry or a literal colour, so callers pass it
// through GetColor before they give it to a DC.
win::COLORREF CSTKPaintManager::GetControlTextColor(CSTKControl* control) {
    int enabled = control->GetEnabled();
    const int type = control->GetType();
    // A split button has more enabled states than on and off. With the caption below the icon,
    // state 3 counts as disabled here and 4 as enabled; in the other styles it is the reverse. Any
    // other non-zero state becomes 1, so the look sees just 0 or 1 for this type.
    if (type == stkControlSplitButtonPopup)
        enabled = enabled == (control->GetStyle() == stkButtonIconAndCaptionBelow ? 3 : 4) ? 0 : (enabled != 0);
    const int bar = barType(control);
    // Outside popups, check boxes and radio buttons are drawn without the highlighted face that
    // DrawControlEntry gives other controls. Their text must therefore stay in the plain colour
    // when selected, pressed or checked, or it could be unreadable on the bar's background.
    if ((type == stkControlCheckBox || type == stkControlRadioButton) && bar != stkBarTypePopup)
        return GetRectangleTextColor(win::FALSE, win::FALSE, enabled, 0, win::FALSE, bar, barPosition(control));
    return GetRectangleTextColor(control->GetSelected(), control->GetPressed(), enabled, control->GetChecked(),
                                 control->GetPopuped(), bar, barPosition(control));
}

void CSTKPaintManager::DrawControlEntry(win::CDC* dc, CSTKControl* control) {
    DrawRectangle(dc, control->GetRect(), control->GetSelected(), control->GetPressed(), control->GetEnabled(),
                  control->GetChecked(), control->GetPopuped(), barType(control), barPosition(control));
}

win::COLORREF CSTKPaintManager::GetControlEditBackColor(CSTKControl* control) {
    return GetColor(control->GetEnabled() ? 5 : 15);
}

// The composed path draws into a buffer with an alpha channel and copies it back in one go. If the
// theme cannot be opened, the application is not themed or the buffer cannot be had, control falls
// through to plain DrawText at the end, so the text appears either way. DrawControlCaptionText
// asks for the plain path.
void CSTKPaintManager::DrawComposedText(win::CDC* dc, const win::CString& text, win::RECT* rect, win::UINT format,
                                        win::BOOL composed) {
    if (composed) {
        CSTKWinThemeWrapper globals(win::FALSE);
        if (globals.OpenThemeData(nullptr, "GLOBALS") && globals.IsAppThemed()) {
            win::HDC target = dc->GetSafeHdc();
            win::HDC buffered = nullptr;
            constexpr int kTopDownDib = 2;
            HPAINTBUFFER buffer = globals.BeginBufferedPaint(target, rect, kTopDownDib, nullptr, &buffered);
            if (buffer && buffered) {
                // The buffer does not start with what is already on the target, so the background
                // is copied in first; otherwise the text would come back on an empty ground and
                // wipe out the button face below it.
                win::BitBlt(buffered, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, target,
                            rect->left, rect->top, win::SRCCOPY);
                // The buffer's DC has a font of its own. Without this the text would be drawn in
                // that one and not in the font the caller measured with.
                win::SelectObject(buffered, win::GetCurrentObject(target, win::OBJ_FONT));
                // The options record: size, flags (text colour, composited), colour.
                std::uint32_t options[16] = {};
                options[0] = sizeof options;
                options[1] = 0x0001 | 0x2000;
                options[2] = win::GetTextColor(target);
                globals.DrawThemeTextEx(buffered, 0, 0, text, text.GetLength(), format, rect, options);
                // TRUE copies the buffer to the target as it is closed. The return that follows
                // keeps the plain DrawText from drawing the text a second time.
                globals.EndBufferedPaint(buffer, win::TRUE);
                return;
            }
        }
    }
    dc->DrawText(text, text.GetLength(), rect, format);
}

// Draws in the DC's current text colour and font, which the caller must have set. Both forms of
// the caption are passed in: the one with mnemonics is used just for horizontal text with keyboard
// cues on, the plain one otherwise, so a letter is underlined in no other case.
void CSTKPaintManager::DrawControlCaptionText(win::CDC* dc, CSTKControl* control, const win::CString& caption,
                                              const win::CString& plain, win::RECT rect, win::BOOL vertical,
                                              win::BOOL centred) {
    CSTKCommandBar* bar = control->GetParent();
    // -1 follows the bar, and without a bar there are no cues; 1 turns them on regardless of the
    // bar; any other value turns them off.
    const bool cues = m_nKeyboardCues == -1 ? (bar && bar->IsKeyboardCuesVisible()) : m_nKeyboardCues == 1;
    win::UINT format;
    const win::CString* text = &plain;
    if (vertical) {
        // Turned text is placed by its corner alone, so the caller has already worked out the
        // position and DT_VCENTER is not used. DT_NOCLIP is needed because the glyphs may lie
        // outside the rectangle whose corner places them.
        format = win::DT_SINGLELINE | win::DT_NOCLIP | win::DT_NOPREFIX;
    } else {
        format = win::DT_SINGLELINE | win::DT_VCENTER;
        if (cues)
            text = &caption;
        else
            format |= win::DT_NOPREFIX;
    }
    if (centred)
        format |= win::DT_CENTER;
    // The highlight copy goes first, one pixel down and right, so that the real text covers it and
    // leaves just an edge showing. The old colour must be back before the second drawing, which
    // uses whatever the DC holds.
    if (!control->GetEnabled() && m_bEmbossedDisabledText) {
        win::RECT shifted{rect.left + 1, rect.top + 1, rect.right + 1, rect.bottom + 1};
        const win::COLORREF old = dc->SetTextColor(GetColor(20));
        dc->DrawText(*text, text->GetLength(), &shifted, format);
        dc->SetTextColor(old);
    }
    if (vertical)
        dc->DrawText(*text, text->GetLength(), &rect, format);
    else
        DrawComposedText(dc, *text, &rect, format, win::FALSE);
}

// Measuring and drawing share one calculation, so the size answered is the same for both values of
// draw. It covers the caption and the room for an arrow, with no margins; DrawButtonCaption and
// the popup case add those. The rectangle is passed by value, so moving its edges here does not
// reach the caller.
win::CSize CSTKPaintManager::DrawControlCaption(win::CDC* dc, CSTKControl* control, win::RECT rect, win::BOOL draw,
                                                win::BOOL vertical, win::BOOL centred, win::BOOL arrow) {
    const win::CString caption = control->GetCaption();
    const win::CString plain = stripped(caption);
    win::SIZE ext = textExtent(dc, plain);
    // The room kept for the arrow, 10 pixels or 8 with the offset flag, is wider than the 5 used
    // for centring below; the difference is space beyond the arrow. In a vertical bar the pair is
    // then swapped, so the text length becomes the height.
    win::CSize size(ext.cx + (arrow ? (m_bOffsetPopupLabelText ? 8 : 10) : 0), ext.cy);
    if (vertical)
        size = win::CSize(size.cy, size.cx);
    if (!draw)
        return size;
    // textExtent answers a space's width for an empty caption. Taking 0 instead puts a lone arrow
    // where the text would have begun.
    const int textWidth = plain.IsEmpty() ? 0 : static_cast<int>(ext.cx);
    if (!vertical) {
        // Centring is done by moving the left edge and not by DT_CENTER, because the arrow has to
        // follow the end of the text. In a rectangle from 0 to 100 with a text of 40 and an arrow,
        // w is 45, the text starts at 27 and the arrow stands at 27 + 40 + 4 = 71.
        const int w = textWidth + (arrow ? 5 : 0);
        if (centred)
            rect.left += (rect.right - rect.left - w) / 2;
        DrawControlCaptionText(dc, control, caption, plain, rect, win::FALSE, win::FALSE);
        if (arrow)
            DrawDropDownGlyph(dc, control, win::POINT{rect.left + textWidth + 4, (rect.top + rect.bottom) / 2},
                              control->GetSelected(), control->GetPopuped(), control->GetEnabled(), win::FALSE);
        return size;
    }
    const int th = static_cast<int>(ext.cy);
    win::RECT r = rect;
    // For turned text the left edge given is the right side of the text column, from which the
    // glyphs extend leftwards. In a rectangle from 0 to 22 with a line height of 13 it is 22 - 10
    // / 2 = 17, so the text fills 4 to 17 and is centred.
    r.left = rect.right - (rect.right - rect.left - th + 1) / 2;
    if (centred)
        r.top += (rect.bottom - rect.top - textWidth - (arrow ? 5 : 0)) / 2;
    DrawControlCaptionText(dc, control, caption, plain, r, win::TRUE, win::FALSE);
    if (arrow)
        DrawDropDownGlyph(dc, control, win::POINT{(rect.left + rect.right) / 2, r.top + textWidth + 4},
                          control->GetSelected(), control->GetPopuped(), control->GetEnabled(), win::TRUE);
    return size;
}

// Measuring is left to MeasureLargeButtonCaption; the drawing paths answer 0 x 0, so their result
// must not be used as a size. DrawControlToolBarParent ignores it and gives such buttons a size
// that does not depend on the caption.
win::CSize CSTKPaintManager::DrawLargeButtonCaption(win::CDC* dc, CSTKControl* control, win::RECT rect, win::BOOL draw,
                                                    win::BOOL vertical, win::BOOL arrow) {
    const win::CString caption = control->GetCaption();
    if (!draw)
        return MeasureLargeButtonCaption(dc, caption, arrow, vertical);
    // Without wrapping, or when SplitCaption finds no place to cut, second stays empty. The code
    // below then draws one line and gives the other line's place to the arrow alone.
    win::CString first = caption, second;
    if (m_bWrapLargeCaption)
        SplitCaption(caption, first, second);
    const win::CString plain1 = stripped(first), plain2 = stripped(second);
    const win::SIZE e1 = textExtent(dc, plain1), e2 = textExtent(dc, plain2);
    const int w2text = plain2.IsEmpty() ? 0 : static_cast<int>(e2.cx);
    if (!vertical) {
        const int mid = (rect.top + rect.bottom) / 2;
        // The two lines share the rectangle's height, and the first may reach one pixel past the
        // middle. It can be centred by DrawText because no arrow follows it; the second line is
        // placed by hand for the arrow's sake.
        DrawControlCaptionText(dc, control, first, plain1, win::RECT{rect.left, rect.top, rect.right, mid + 1},
                               win::FALSE, win::TRUE);
        // Text and arrow are centred as one unit. In a rectangle from 0 to 60 with a second line
        // of 31 and an arrow, w2 is 40, the line starts at 10 and the arrow stands at 10 + 31 + 5
        // = 46. With no second line the arrow goes to the middle less one, 29.
        const int w2 = w2text + (arrow ? 9 : 0);
        const int x2 = rect.left + (rect.right - rect.left - w2) / 2;
        if (!second.IsEmpty())
            DrawControlCaptionText(dc, control, second, plain2, win::RECT{x2, mid, rect.right, rect.bottom}, win::FALSE,
                                   win::FALSE);
        if (arrow) {
            const int x = second.IsEmpty() ? (rect.left + rect.right) / 2 - 1 : x2 + w2text + 5;
            DrawDropDownGlyph(dc, control, win::POINT{x, (mid + rect.bottom) / 2}, control->GetSelected(),
                              control->GetPopuped(), control->GetEnabled(), win::FALSE);
        }
        return win::CSize(0, 0);
    }
    const int c = (rect.left + rect.right) / 2;
    const int w1 = static_cast<int>(e1.cx), h1 = static_cast<int>(e1.cy), h2 = static_cast<int>(e2.cy);
    DrawControlCaptionText(dc, control, first, plain1,
                           win::RECT{rect.right - 1 - (rect.right - c - h1) / 2,
                                     rect.top + (rect.bottom - rect.top - w1 + 1) / 2, rect.right - 1, rect.bottom},
                           win::TRUE, win::FALSE);
    // The 8 pixels reserved for the arrow are part of the centred length, and the arrow is drawn 4
    // before their end, in the middle of that room. Without a second line the 8 pixels are the
    // whole length, which centres the arrow: for a height of 60, t2 is 26 and the arrow stands at
    // 30.
    const int w2 = w2text + (arrow ? 8 : 0);
    const int t2 = rect.top + (rect.bottom - rect.top - w2 + 1) / 2;
    if (!second.IsEmpty())
        DrawControlCaptionText(dc, control, second, plain2,
                               win::RECT{c + 1 - (c - rect.left - h2 + 1) / 2, t2, c + 1, rect.bottom}, win::TRUE,
                               win::FALSE);
    if (arrow)
        DrawDropDownGlyph(dc, control, win::POINT{(c + rect.left + 2) / 2 - 2, t2 + w2 - 4}, control->GetSelected(),
                          control->GetPopuped(), control->GetEnabled(), win::TRUE);
    return win::CSize(0, 0);
}

// Answers the size of the whole button, margins and icon cell included, while the caption itself
// is drawn by a second call to DrawControlCaption. buttonWidth and buttonHeight are the icon's
// cell when there is an icon; otherwise they are just least sizes. The icon is drawn by the
// caller.
win::CSize CSTKPaintManager::DrawButtonCaption(win::CDC* dc, CSTKControl* control, win::RECT rect, win::BOOL draw,
                                               win::BOOL arrow, int buttonWidth, int buttonHeight, win::BOOL hasIcon) {
    const win::BOOL vertical = verticalPosition(barPosition(control));
    const win::CSize c = DrawControlCaption(dc, control, rect, win::FALSE, vertical, win::FALSE, arrow);
    if (!vertical) {
        if (hasIcon) {
            if (draw) {
                rect.left += buttonWidth - (m_bOffsetPopupLabelText ? 0 : 1);
                DrawControlCaption(dc, control, rect, win::TRUE, win::FALSE, win::FALSE, arrow);
            }
            // With a cell of 23 x 22 and a caption of 40 x 13 this gives 23 + 40 + 3 = 66 by 22,
            // the cell's height winning over 13 + 6. Without an icon the same caption gives 48 x
            // 22, since buttonWidth plays no part in a horizontal bar then.
            return win::CSize(buttonWidth + c.cx + 3 + (m_bOffsetPopupLabelText ? 1 : 0),
                              std::max<int>(c.cy + 6, buttonHeight));
        }
        if (draw)
            DrawControlCaption(dc, control, rect, win::TRUE, win::FALSE, win::TRUE, arrow);
        return win::CSize(c.cx + 8, std::max<int>(c.cy + 6, buttonHeight));
    }
    if (hasIcon) {
        if (draw) {
            rect.top += buttonHeight;
            DrawControlCaption(dc, control, rect, win::TRUE, win::TRUE, win::FALSE, arrow);
        }
        // DrawControlCaption has already swapped c for a vertical bar, so c.cx is the line height
        // and c.cy the text length. The same 40 x 13 caption below a 23 x 22 cell gives 23 wide
        // and 40 + 22 + 3 = 65 high.
        return win::CSize(std::max<int>(c.cx + 6, buttonWidth), c.cy + buttonHeight + 3);
    }
    if (draw)
        DrawControlCaption(dc, control, rect, win::TRUE, win::TRUE, win::TRUE, arrow);
    return win::CSize(std::max<int>(c.cx + 6, buttonWidth), c.cy + 8);
}

// Goes through three layouts in turn: check boxes and radio buttons, large icons with the caption
// below, and the rest. The first two return early. The size is worked out in the same pass with or
// without drawing, and each path ends in ApplyControlSize, so that a size set on the control wins.
win::CSize CSTKPaintManager::DrawControlToolBarParent(win::CDC* dc, CSTKControl* control, win::BOOL draw) {
    CSTKCommandBar* bar = control->GetParent();
    const int type = control->GetType();
    const int position = barPosition(control);
    const int bt = barType(control);
    const win::BOOL vertical = verticalPosition(position);
    FontScope font(dc, GetControlFont(position, control->IsItemDefault()));
    const win::SIZE iconSize = GetControlIconSize(control);
    win::SIZE b = control->GetButtonSize();
    const int style = control->GetStyle();
    // Style 0 leaves the choice to this code: an icon is wanted for each type but the plain popup,
    // which shows its caption. Wanting one is not enough, though: the later layout depends on
    // hasIcon, which also needs an icon id above 0 and an image that was really found.
    const bool wantsIcon = style == stkButtonIcon || style == stkButtonIconAndCaption ||
                           style == stkButtonIconAndCaptionBelow || (style == 0 && type != stkControlPopup);
    CSTKImageManagerIcon* icon = wantsIcon && control->GetIconId() > 0 ? control->GetImage(iconSize.cx) : nullptr;
    const win::BOOL hasIcon = icon != nullptr;
    const win::BOOL captionVisible = control->IsCaptionVisible();
    const win::RECT rc = control->GetRect();
    const int s = control->GetSelected(), p = control->GetPressed(), e = control->GetEnabled();
    const int c = control->GetChecked();
    const win::BOOL o = control->GetPopuped();
    win::CSize size(0, 0);

    if (type == stkControlCheckBox || type == stkControlRadioButton) {
        // The glyph is asked for its size first, without drawing, because its place depends on
        // that size. It then sits 3 pixels in from the leading edge and centred across the bar.
        const win::CSize glyph = type == stkControlCheckBox
                                     ? DrawControlCheckBoxGlyph(dc, rc, win::FALSE, s, p, c, e)
                                     : DrawControlRadioButtonGlyph(dc, rc, win::FALSE, s, p, c, e);
        win::RECT captionRect = rc;
        if (draw) {
            win::RECT g;
            if (vertical) {
                const int x = rc.left + (rc.right - rc.left - glyph.cx) / 2;
                g = win::RECT{x, rc.top + 3, x + glyph.cx, rc.top + 3 + glyph.cy};
            } else {
                const int y = rc.top + (rc.bottom - rc.top - glyph.cy) / 2;
                g = win::RECT{rc.left + 3, y, rc.left + 3 + glyph.cx, y + glyph.cy};
            }
            if (type == stkControlCheckBox)
                DrawControlCheckBoxGlyph(dc, g, win::TRUE, s, p, c, e);
            else
                DrawControlRadioButtonGlyph(dc, g, win::TRUE, s, p, c, e);
            dc->SetTextColor(GetColor(static_cast<int>(GetControlTextColor(control))));
        }
        // The caption gives way to the glyph by its size plus 5, and the same amount is added to
        // the size further down. The two must stay equal: for a glyph of 13, the caption's area
        // begins 18 pixels in and the control is 18 pixels longer than its caption part.
        if (vertical)
            captionRect.top += glyph.cy + 5;
        else
            captionRect.left += glyph.cx + 5;
        size = DrawButtonCaption(dc, control, captionRect, draw, win::FALSE, 0, b.cy, win::FALSE);
        if (vertical)
            size.cy += glyph.cy + 5;
        else
            size.cx += glyph.cx + 5;
        if (draw && (s == 2 || s == 3)) {
            // The focus rectangle is drawn with the DC's text and background colours, so both are
            // fixed for the call to make its pattern independent of the caption colour set before.
            // Both are put back, as the DC belongs to the caller.
            const win::COLORREF oldText = dc->SetTextColor(GetColor(18));
            const win::COLORREF oldBack = dc->SetBkColor(GetColor(15));
            win::DrawFocusRect(dc->GetSafeHdc(), &rc);
            dc->SetTextColor(oldText);
            dc->SetBkColor(oldBack);
        }
        return ApplyControlSize(control, size.cx, size.cy, vertical);
    }

    // The face comes first, since the icon and the caption are drawn on top of it. The text colour
    // is set here once because the caption routines below use what the DC holds and choose none
    // themselves.
    if (draw) {
        if (type == stkControlSplitButtonPopup)
            DrawSplitButtonFrame(dc, control, rc);
        else
            DrawControlEntry(dc, control);
        dc->SetTextColor(GetColor(static_cast<int>(GetControlTextColor(control))));
    }
    const bool popupType =
        type == stkControlPopup || type == stkControlButtonPopup || type == stkControlSplitButtonPopup;

    // Without an image this layout is skipped even when the style asks for it, and the control is
    // then laid out by the code below as an ordinary button with a caption.
    if (style == stkButtonIconAndCaptionBelow && hasIcon && (!bar || bar->ShowsCaptionBelowIcons())) {
        // The size is fixed by metrics and not by the caption, which keeps such buttons uniform. A
        // control height of 22 gives 41, raised to 42; a height of 25 gives 47. In a vertical bar
        // the two sides are swapped at the end.
        const int width = std::max(2 * GetControlHeight() - 3, 42);
        const int height = m_nFixedRowHeight > 0 ? 3 * m_nFixedRowHeight
                                                 : static_cast<int>(iconSize.cy) + GetSplitDropDownHeight() + 7;
        if (draw) {
            if (vertical) {
                const win::POINT at{rc.right - 4 - iconSize.cx, rc.top + (rc.bottom - rc.top - iconSize.cy) / 2};
                DrawImage(dc, at, iconSize, icon, s, p, e, c, o, win::TRUE);
                // The text takes what the icon leaves. In a vertical bar the icon stands 4 pixels
                // from the right and the text lies to its left; otherwise the icon stands 4 pixels
                // from the top and the text lies below. A split button's text is cut short again
                // by the drop-down width.
                win::RECT text{rc.left, rc.top, rc.right - 4 - iconSize.cx, rc.bottom};
                if (type == stkControlSplitButtonPopup)
                    text.bottom -= m_nSplitButtonDropDownWidth;
                DrawLargeButtonCaption(dc, control, text, win::TRUE, win::TRUE, popupType);
            } else {
                const win::POINT at{rc.left + (rc.right - rc.left - iconSize.cx) / 2, rc.top + 4};
                DrawImage(dc, at, iconSize, icon, s, p, e, c, o, win::TRUE);
                win::RECT text{rc.left, rc.top + 4 + iconSize.cy, rc.right, rc.bottom};
                if (type == stkControlSplitButtonPopup)
                    text.right -= m_nSplitButtonDropDownWidth;
                DrawLargeButtonCaption(dc, control, text, win::TRUE, win::FALSE, popupType);
            }
        }
        size = vertical ? win::CSize(height, width) : win::CSize(width, height);
        return ApplyControlSize(control, size.cx, size.cy, vertical);
    }

    // Replaces the button size for a split button that has no image to show, so its command part
    // is measured as a plain 22 x 22 cell, whatever the control answered.
    if (type == stkControlSplitButtonPopup && !hasIcon)
        b = win::SIZE{22, 22};
    if (draw && hasIcon) {
        win::POINT at;
        // Just a button showing nothing but its icon has it in the centre. Other controls need
        // room behind the icon for a caption or an arrow, so theirs stays 3 pixels from the
        // leading edge: the top in a vertical bar, the left otherwise.
        const bool centre = (type == stkControlButton || type == stkControlButtonPopup) && !captionVisible;
        if (centre)
            at = win::POINT{rc.left + (rc.right - rc.left - iconSize.cx) / 2,
                            rc.top + (rc.bottom - rc.top - iconSize.cy) / 2};
        else if (vertical)
            at = win::POINT{rc.left + (rc.right - rc.left - iconSize.cx) / 2, rc.top + 3};
        else
            at = win::POINT{rc.left + 3, rc.top + (rc.bottom - rc.top - iconSize.cy) / 2};
        DrawImage(dc, at, iconSize, icon, s, p, e, c, o, win::TRUE);
    }
    switch (type) {
    case stkControlButton:
    case stkControlButtonPopup:
    case stkControlLabel:
    case stkControlGallery:
        if (!captionVisible)
            size = win::CSize(b.cx, b.cy);
        else
            size = DrawButtonCaption(dc, control, rc, draw, win::FALSE, hasIcon ? b.cx : 22, b.cy, hasIcon);
        break;
    case stkControlPopup:
        if (!hasIcon) {
            // The size is measured with an arrow even in a menu bar, where none is drawn; the room
            // kept for it then separates the menu titles. A caption of 30 x 13 gives 30 + 10 + 6 =
            // 46 by 19 with the offset flag off.
            const win::CSize caption = DrawControlCaption(dc, control, rc, win::FALSE, vertical, win::FALSE, win::TRUE);
            if (draw)
                DrawControlCaption(dc, control, rc, win::TRUE, vertical, win::TRUE, bt != stkBarTypeMenuBar);
            size = win::CSize(caption.cx + 6, caption.cy + 6);
        } else if (captionVisible) {
            size = DrawButtonCaption(dc, control, rc, draw, bt != stkBarTypeMenuBar, b.cx, b.cy, win::TRUE);
        } else {
            if (draw)
                DrawDropDownGlyph(dc, control, win::POINT{rc.right - 7, (rc.top + rc.bottom) / 2}, s, o, e, vertical);
            size = win::CSize(b.cy + 7, b.cy);
        }
        break;
    case stkControlSplitButtonPopup:
        if (captionVisible) {
            win::RECT command = rc;
            // The drop-down part is taken off the right before the caption is laid out and added
            // to the width afterwards. Without the first step a centred caption would run under
            // the arrow; without the second the button would come out too narrow.
            command.right -= m_nSplitButtonDropDownWidth;
            size = DrawButtonCaption(dc, control, command, draw, win::FALSE, hasIcon ? b.cx : 22, b.cy, hasIcon);
            size.cx += m_nSplitButtonDropDownWidth;
        } else {
            size = win::CSize(b.cx + m_nSplitButtonDropDownWidth, b.cy);
        }
        break;
    // Types not named above get no size of their own here, but ApplyControlSize still lets a width
    // or height set on the control through.
    default: size = win::CSize(0, 0); break;
    }
    return ApplyControlSize(control, size.cx, size.cy, vertical);
}

// Built on the button size, whereas GetPopupBarIconArea is built on the icon size, so the two
// differ. With the fallback sizes and a text height of 13, this gives 27 x 28 and the other 20 x
// 22.
win::CSize CSTKPaintManager::GetPopupBarImageSize(CSTKCommandBar* bar) {
    const win::SIZE b = bar ? bar->GetButtonSize() : win::SIZE{23, 22};
    return win::CSize(std::max<int>(m_nTextHeight + 4, b.cx + 4), std::max<int>(m_nTextHeight, b.cy + 6));
}

win::CSize CSTKPaintManager::GetPopupBarIconArea(CSTKCommandBar* bar) {
    const win::SIZE icon = bar ? bar->GetIconSize() : win::SIZE{16, 16};
    return win::CSize(std::max<int>(m_nTextHeight, icon.cx) + 4, std::max<int>(m_nTextHeight, icon.cy + 6));
}

// The width of the strip behind the icons, one pixel more than the column DrawControlPopupParent
// leaves free before the captions. With an icon area 20 wide it is 21, or 41 for a double gripper.
// Bars that are not popups have no strip and get 0.
int CSTKPaintManager::GetPopupBarGripperWidth(CSTKCommandBar* bar) {
    if (!bar || bar->GetType() != stkBarTypePopup)
        return 0;
    const int width = GetPopupBarIconArea(bar).cx;
    return (bar->IsDoubleGripper() ? 2 * width : width) + 1;
}

// This base version adds no background, icon or glyph: it passes straight on to the caption. A
// look that wants them overrides this method and can still call DrawControlPopupParent for the
// text and the size.
win::CSize CSTKPaintManager::DrawPopupBarControl(win::CDC* dc, CSTKControl* control, win::BOOL draw) {
    return DrawControlPopupParent(dc, control, draw);
}

// Lays out the text of a popup item from left to right: the icon column, a spacing, the caption, a
// gap and the shortcut at the right. The size is worked out whether or not anything is drawn, so
// the popup can measure its items with the same code that later draws them.
win::CSize CSTKPaintManager::DrawControlPopupParent(win::CDC* dc, CSTKControl* control, win::BOOL draw) {
    CSTKCommandBar* bar = control->GetParent();
    const int type = control->GetType();
    FontScope font(dc, GetControlFont(stkBarPopup, control->IsItemDefault()));
    const win::CSize area = GetPopupBarIconArea(bar);
    int column = bar && bar->IsDoubleGripper() ? 2 * area.cx : area.cx;
    if (type == stkControlLabel && !m_bIndentPopupLabel)
        column = 0;
    int enabled = control->GetEnabled();
    // The text follows the command part of a split button, so state 4 is drawn as disabled.
    // GetControlTextColor makes the same distinction for styles with the caption beside the icon.
    if (type == stkControlSplitButtonPopup && enabled == 4)
        enabled = 0;
    const bool cues = m_nKeyboardCues == -1 ? (bar && bar->IsKeyboardCuesVisible()) : m_nKeyboardCues == 1;
    win::CString caption = control->GetCaption();
    // When cues are hidden the ampersands are removed and DT_NOPREFIX is added below; both are
    // needed, or an ampersand left in the text would be taken as a prefix. The width is measured
    // on the stripped form in both cases.
    if (!cues)
        CSTKDrawHelpers::StripMnemonics(caption);
    const win::CString shortcut = type == stkControlButton ? control->GetShortcutText() : win::CString();
    const win::SIZE captionSize = textExtent(dc, stripped(caption));
    const int shortcutWidth = shortcut.IsEmpty() ? 0 : static_cast<int>(textExtent(dc, shortcut).cx);
    const int captionLeft = column + m_nTextCaptionSpacing;
    const win::UINT format = win::DT_END_ELLIPSIS | (cues ? 0u : static_cast<win::UINT>(win::DT_NOPREFIX));
    if (control->GetStyle() == kStyleCaptionAndDescription) {
        // The caption in bold in a band, the description below it.
        const int band = static_cast<int>(textExtent(dc, win::CString(" ")).cy) + 10;
        const win::CString description = control->GetDescription();
        const int descriptionWidth = description.IsEmpty() ? 0 : static_cast<int>(textExtent(dc, description).cx);
        // The description is wrapped at half its one-line width plus 10, which folds it into about
        // two lines. DT_CALCRECT draws nothing and just sets the height of lines: a description
        // 200 wide is wrapped at 110.
        win::RECT lines{0, 0, descriptionWidth / 2 + 10, 0};
        if (!description.IsEmpty())
            dc->DrawText(description, description.GetLength(), &lines,
                         win::DT_WORDBREAK | win::DT_NOPREFIX | win::DT_CALCRECT);
        if (draw) {
            const win::RECT rc = control->GetRect();
            {
                // The inner scope ends before the description is drawn, which puts the regular
                // font back for it.
                FontScope bold(dc, GetControlFont(stkBarPopup, win::TRUE));
                win::RECT captionRect{rc.left + captionLeft, rc.top, rc.right - 19 - shortcutWidth, rc.top + band};
                DrawControlText(dc, caption, &captionRect, format, win::TRUE, control->GetSelected(), enabled);
            }
            win::RECT descriptionRect{rc.left + captionLeft, rc.top + band - 2, rc.right - 10, rc.bottom};
            dc->DrawText(description, description.GetLength(), &descriptionRect, win::DT_WORDBREAK | win::DT_NOPREFIX);
        }
        const int common = m_nTextCaptionSpacing + column + 32;
        const int cx =
            std::max(common + descriptionWidth / 2, common + shortcutWidth + static_cast<int>(captionSize.cx));
        // Two lines of the description at the most.
        const int lineHeight = band - 10;
        // With a line height of 13, band is 23 and the limit is 26, so a description of two lines
        // or more gives an item 26 + 19 = 45 high, however long the text is.
        const int height = std::min<int>(lines.bottom - lines.top, 2 * lineHeight);
        return ApplyControlSize(control, cx, height + 19, win::FALSE);
    }
    if (draw) {
        const win::RECT rc = control->GetRect();
        // The caption ends 19 pixels plus the shortcut's width before the right edge, so the two
        // never overlap. If the popup is narrower than the item needs, DT_END_ELLIPSIS shortens
        // the caption.
        win::RECT captionRect{rc.left + captionLeft, rc.top, rc.right - 19 - shortcutWidth, rc.bottom};
        DrawControlText(dc, caption, &captionRect, format, win::TRUE, control->GetSelected(), enabled);
        if (!shortcut.IsEmpty()) {
            win::RECT shortcutRect{rc.left + column + 8, rc.top, rc.right - 19, rc.bottom};
            DrawControlText(dc, shortcut, &shortcutRect, win::DT_RIGHT | win::DT_NOPREFIX, win::TRUE,
                            control->GetSelected(), enabled);
        }
    }
    int cy = area.cy;
    // A label has no icon to make room for, so its row is just as high as its text and not as high
    // as the icon area.
    if (type == stkControlLabel)
        cy = std::max<int>(captionSize.cy, m_nTextHeight);
    // The 32 is the 19 pixels at the right plus 13 between caption and shortcut. With a column of
    // 20, a spacing of 4, a caption of 60 and a shortcut of 40 the item is 156 wide: the caption
    // gets 24 to 97, that is 73 pixels.
    const int cx = m_nTextCaptionSpacing + shortcutWidth + static_cast<int>(captionSize.cx) + column + 32;
    return ApplyControlSize(control, cx, cy, win::FALSE);
}

namespace {

// The label part of an edit or combo box; answers the label width and
// the control's height.
struct LabelMetrics {
    int labelWidth = 0;
    int height = 0;
};

}  // namespace

// Shared by edits and combo boxes: measures the label and, when asked, draws it, but leaves the
// field itself to its control. The label width runs from the control's left edge to where the
// field begins, and is worked out even when nothing is drawn.
static LabelMetrics drawEditLabel(CSTKPaintManager* pm, win::CDC* dc, CSTKControl* control, win::BOOL draw,
                                  bool combo) {
    CSTKCommandBar* bar = control->GetParent();
    const int bt = barType(control), position = barPosition(control);
    // Edits and combo boxes stay horizontal in bars docked at the sides, so the label takes the
    // font of a top bar there and not the vertical one.
    FontScope font(
        dc, pm->GetControlFont(position == stkBarLeft || position == stkBarRight ? stkBarTop : position, win::FALSE));
    const win::SIZE iconSize = pm->GetControlIconSize(control);
    const int style = control->GetStyle();
    CSTKImageManagerIcon* icon =
        style != stkButtonCaption && control->GetIconId() > 0 ? control->GetImage(iconSize.cx) : nullptr;
    const win::CString caption = control->GetCaption();
    const win::BOOL captionVisible = !caption.IsEmpty() && style != stkButtonIcon;
    const win::SIZE space = textExtent(dc, win::CString(" "));
    LabelMetrics m;
    // The height starts from the fixed row height or from a line plus 7, then is only raised: to
    // 20 for a combo box and to the button height when there is an icon. A line of 13 gives 20.
    m.height = pm->m_nFixedRowHeight > 0 ? pm->m_nFixedRowHeight : static_cast<int>(space.cy) + 7;
    if (combo)
        m.height = std::max(m.height, 20);
    if (icon)
        m.height = std::max<int>(m.height, control->GetButtonSize().cy);
    const int captionWidth = captionVisible ? static_cast<int>(textExtent(dc, stripped(caption)).cx) : 0;
    // A caption of 30 gives 35; an icon 16 wide raises that to 55; in a popup the icon column and
    // spacing, say 20 + 4, make it 79. With neither caption nor icon the label is 0 wide in a bar,
    // while in a popup the column still counts.
    if (captionVisible || icon)
        m.labelWidth = captionWidth + 5;
    if (icon)
        m.labelWidth += iconSize.cx + 4;
    if (bt == stkBarTypePopup)
        m.labelWidth += pm->GetPopupBarIconArea(bar).cx + pm->m_nTextCaptionSpacing;
    if (draw && (captionVisible || icon)) {
        const win::RECT rc = control->GetRect();
        int x = rc.left + 2;
        if (bt == stkBarTypePopup)
            x = rc.left + pm->GetPopupBarIconArea(bar).cx + pm->m_nTextCaptionSpacing;
        if (icon) {
            const win::POINT at{rc.left + 3, rc.top + (rc.bottom - rc.top - iconSize.cy) / 2};
            pm->DrawImage(dc, at, iconSize, icon, win::FALSE, win::FALSE, control->GetEnabled(), 0, win::FALSE,
                          win::TRUE);
            // In a bar, with the 16-pixel icon and the 30-pixel caption of the example above, the
            // text starts at 3 + 16 + 6 = 25 and ends at the label width of 55, which is exactly
            // its 30 pixels. Changing one of these margins means changing the label width with it.
            x = at.x + iconSize.cx + 6;
        }
        if (captionVisible) {
            dc->SetTextColor(pm->GetColor(static_cast<int>(pm->GetRectangleTextColor(
                win::FALSE, win::FALSE, control->GetEnabled(), 0, win::FALSE, bt, position))));
            win::RECT text{x, rc.top, rc.left + m.labelWidth, rc.bottom};
            pm->DrawControlText(dc, caption, &text, 0, win::TRUE, win::FALSE, control->GetEnabled());
        }
    }
    return m;
}

// Besides answering the size, this stores the label width in the control, also when just
// measuring, so the control knows where its field begins. The field gets 100 pixels unless the
// control has a width of its own, and that width includes the label. Width and height are not
// swapped for vertical bars.
win::CSize CSTKPaintManager::DrawControlEdit(win::CDC* dc, CSTKControl* control, win::BOOL draw) {
    const LabelMetrics m = drawEditLabel(this, dc, control, draw, false);
    if (auto* edit = dynamic_cast<CSTKControlEdit*>(control))
        edit->SetLabelWidth(m.labelWidth);
    const int width = control->GetWidth() > 0 ? control->GetWidth() : m.labelWidth + 100;
    return win::CSize(width, control->GetHeight() > 0 ? control->GetHeight() : m.height);
}

win::CSize CSTKPaintManager::DrawControlComboBox(win::CDC* dc, CSTKControl* control, win::BOOL draw) {
    const LabelMetrics m = drawEditLabel(this, dc, control, draw, true);
    // The final height must be known before the button's width is derived from it. A height of 20
    // gives 13 + 1 = 14, raised to 15; a height of 28 gives 18 + 1 = 19.
    const int height = control->GetHeight() > 0 ? control->GetHeight() : m.height;
    if (auto* combo = dynamic_cast<CSTKControlComboBox*>(control)) {
        combo->SetLabelWidth(m.labelWidth);
        combo->SetThumbWidth(GetComboDropDownWidth(height));
    }
    const int width = control->GetWidth() > 0 ? control->GetWidth() : m.labelWidth + 100;
    return win::CSize(width, height);
}

// Other positions have no caption and get 0 x 0 before a DC is made or a font selected. For a
// floating bar the strip runs across the client area, 3 pixels in from the left, top and right,
// and its size is the answer.
win::CSize CSTKPaintManager::DrawCommandBarGripper(win::CDC* dc, CSTKCommandBar* bar, win::BOOL draw) {
    if (!bar || bar->GetPosition() != stkBarFloating)
        return win::CSize(0, 0);
    MeasureDC measure(dc);
    dc = measure.get();
    FontScope font(dc, m_fontSmCaption.GetSafeHandle() ? static_cast<win::CFont*>(&m_fontSmCaption) : &m_fontRegular);
    const win::SIZE space = textExtent(dc, win::CString(" "));
    win::RECT client{0, 0, 0, 0};
    if (bar->GetSafeHwnd())
        bar->GetClientRect(&client);
    // The strip starts at 3, so a bottom of 18 makes it 15 high at the least; from a text height
    // of 15 on, it is as high as the text.
    const int bottom = space.cy < 15 ? 18 : static_cast<int>(space.cy) + 3;
    const win::RECT strip{3, 3, client.right - 3, bottom};
    if (draw && dc) {
        dc->FillSolidRect(&strip, GetColor(m_clrFloatingCaption));
        const win::COLORREF old = dc->SetTextColor(GetColor(m_clrFloatingCaptionText));
        const int oldMode = dc->SetBkMode(win::TRANSPARENT);
        const int h = strip.bottom - strip.top;
        // Two squares of the strip's height are kept free at the right, 30 pixels for a strip of
        // 15, so that a long title does not run under the caption's buttons.
        win::RECT text{5, 3, strip.right - 2 * h, bottom};
        dc->DrawText(bar->GetTitle(), bar->GetTitle().GetLength(), &text,
                     win::DT_SINGLELINE | win::DT_VCENTER | win::DT_NOPREFIX);
        dc->SetBkMode(oldMode);
        dc->SetTextColor(old);
    }
    return win::CSize(strip.right - strip.left, strip.bottom - strip.top);
}

void CSTKPaintManager::FillDockBar(win::CDC* dc, win::CWnd* window) {
    win::RECT client{0, 0, 0, 0};
    window->GetClientRect(&client);
    dc->FillSolidRect(&client, GetColor(15));
}

void CSTKPaintManager::FillWorkspace(win::CDC* dc, const win::RECT& rect) { dc->FillSolidRect(&rect, GetColor(12)); }

win::RECT CSTKPaintManager::GetCommandBarBorders(CSTKCommandBar*) { return win::RECT{2, 2, 2, 2}; }

// What parameter points to depends on the call: for kind 0 it is the bar's size when measuring and
// a BOOL when drawing. A caller that mixes them up would have one read as the other. Null is
// accepted in both cases, as a size of 0 x 0 or as FALSE. The other kinds do not look at it.
win::CSize CSTKPaintManager::DrawSpecialControl(win::CDC* dc, int kind, CSTKControl* control, CSTKCommandBar* bar,
                                                win::BOOL draw, void* parameter) {
    if (!control)
        return win::CSize(0, 0);
    const win::RECT rc = control->GetRect();
    const int position = bar ? bar->GetPosition() : stkBarTop;
    const bool vertical = position == stkBarLeft || position == stkBarRight || position == stkBarPopup;
    switch (kind) {
    case 0: {
        if (!draw) {
            // The parameter is the bar's size.
            const win::SIZE size = parameter ? *static_cast<const win::SIZE*>(parameter) : win::SIZE{0, 0};
            // Measuring the expand button places it: it is put at the far end of the bar and the
            // answer is 0 x 0. In a horizontal bar of 300 x 26 its rectangle becomes 287, 2, 298,
            // 24; in a vertical one of 26 x 300 it is 2, 287, 24, 298. It has to be measured again
            // whenever the bar's size changes.
            control->SetRect(vertical ? win::RECT{2, size.cy - 13, size.cx - 2, size.cy - 2}
                                      : win::RECT{size.cx - 13, 2, size.cx - 2, size.cy - 2});
            return win::CSize(0, 0);
        }
        DrawControlEntry(dc, control);
        const win::COLORREF color = GetColor(static_cast<int>(GetControlTextColor(control)));
        // When set, two double marks of 2 x 2 squares are added at the end of the button opposite
        // the arrow.
        const bool hidden = parameter && *static_cast<const win::BOOL*>(parameter);
        if (vertical) {
            DrawDropDownArrow(dc, win::POINT{rc.left + 4, (rc.top + rc.bottom) / 2}, color, win::TRUE);
            if (hidden)
                for (int i = 0; i < 2; ++i) {
                    const int y = rc.top + 3 + 4 * i;
                    const int x = (rc.left + rc.right) / 2;
                    fillSquare(dc, win::RECT{x - 2, y, x, y + 2}, color);
                    fillSquare(dc, win::RECT{x + 1, y, x + 3, y + 2}, color);
                }
        } else {
            DrawDropDownArrow(dc, win::POINT{(rc.left + rc.right) / 2, rc.bottom - 5}, color, win::FALSE);
            if (hidden)
                for (int i = 0; i < 2; ++i) {
                    const int x = rc.left + 3 + 4 * i;
                    const int y = rc.top + 4;
                    fillSquare(dc, win::RECT{x, y, x + 2, y + 2}, color);
                    fillSquare(dc, win::RECT{x, y + 3, x + 2, y + 5}, color);
                }
        }
        return win::CSize(0, 0);
    }
    case 1:
        if (draw) {
            DrawControlEntry(dc, control);
            const int x = (rc.left + rc.right) / 2;
            // Two arrowheads, one above the other, each made of three strips that lose a pixel at
            // both ends from row to row. The last argument is a literal colour, black, and not a
            // table entry, as HorizontalLine does not go through GetColor.
            for (int top : {rc.top + 2, rc.top + 6}) {
                HorizontalLine(dc, x - 2, top, x + 3, 0);
                HorizontalLine(dc, x - 1, top + 1, x + 2, 0);
                HorizontalLine(dc, x, top + 2, x + 1, 0);
            }
        }
        return win::CSize(0, 12);
    case 2:
        if (draw) {
            // The order of these locals matters: scopes end in reverse, so FontScope puts the old
            // font back before marlett is destroyed. Deleting a font still selected into a DC
            // would fail.
            win::CFont marlett;
            CreateGlyphFont(dc, marlett);
            FontScope font(dc, &marlett);
            // When hot or pressed the button has a face of its own and needs the control's text
            // colour; otherwise the glyph lies on the caption strip and takes the caption's text
            // colour. The customise button below does the same, with its open popup in place of
            // the pressed state.
            const bool active = control->GetSelected() || control->GetPressed();
            const win::COLORREF old = dc->SetTextColor(active ? GetColor(static_cast<int>(GetControlTextColor(control)))
                                                              : GetColor(m_clrFloatingCaptionText));
            win::RECT r = rc;
            dc->DrawText("r", 1, &r, win::DT_CENTER | win::DT_VCENTER | win::DT_SINGLELINE);
            dc->SetTextColor(old);
        }
        return win::CSize(0, 0);
    case 3:
        if (draw) {
            const bool active = control->GetSelected() || control->GetPopuped();
            const win::COLORREF color =
                active ? GetColor(static_cast<int>(GetControlTextColor(control))) : GetColor(m_clrFloatingCaptionText);
            const int x = (rc.left + rc.right) / 2, y = (rc.top + rc.bottom) / 2;
            // A triangle pointing down: each of the three rows is a pixel shorter at both ends
            // than the one above.
            for (int row = 0; row < 3; ++row)
                HorizontalLine(dc, x - 3 + row, y - 2 + row, x + 4 - row, color);
        }
        return win::CSize(0, 0);
    default: return win::CSize(0, 0);
    }
}

void CSTKPaintManager::CreateGlyphFont(win::CDC* dc, win::CFont& font) {
    // 8 points at 96 dots per inch, scaled to the DC's resolution.
    win::LOGFONT lf;
    // The lower limit of 1 keeps the next line from dividing by zero if the DC answers no
    // resolution.
    const int dpiX = std::max(1, win::GetDeviceCaps(dc->GetSafeHdc(), win::LOGPIXELSX));
    // The size in tenths of a point shrinks as the horizontal resolution grows. At 96 it is 80 and
    // the height is (80 * 96 + 360) / 720 = 11; at 120 it is 64 and the height is again 11. The
    // 360 is half the divisor, for rounding, and the minus sign asks for the character height
    // rather than the cell height.
    const int tenths = (80 * 96 + dpiX / 2) / dpiX;
    lf.lfHeight = -(tenths * win::GetDeviceCaps(dc->GetSafeHdc(), win::LOGPIXELSY) + 360) / 720;
    std::strncpy(lf.lfFaceName, "Marlett", sizeof lf.lfFaceName - 1);
    font.CreateFontIndirect(&lf);
}

// Measuring needs neither a DC nor a control, and a null bar counts as one that is not a popup.
// The size is square because a separator may stand across either direction of a bar, and it is the
// same whether or not the line is drawn.
win::CSize CSTKPaintManager::DrawCommandBarSeparator(win::CDC* dc, CSTKCommandBar* bar, CSTKControl* control,
                                                     win::BOOL draw) {
    SeparatorPlace place;
    place.popup = bar && bar->GetType() == stkBarTypePopup;
    const win::CSize size = place.popup ? win::CSize(m_nPopupSeparatorSize, m_nPopupSeparatorSize) : win::CSize(6, 6);
    if (!draw || !dc || !control)
        return size;
    // The place is filled in completely before the look sees it, so DrawSeparator need not ask the
    // control anything. The row's rectangle goes along with the control's own, because a separator
    // that starts a new row may have to span that row rather than its own square.
    place.control = control->GetRect();
    place.row = control->GetRowRect();
    place.wrap = control->GetWrap() != 0;
    place.position = bar ? bar->GetPosition() : stkBarTop;
    DrawSeparator(dc, bar, place);
    return size;
}

}  // namespace VNT
