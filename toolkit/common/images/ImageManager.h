// The store of command icons: for each command id a set of icons, one per
// width, each with images per state. Icons of one size share one strip
// bitmap. One manager serves the process (Instance); components may hold
// their own. The icon sets persist through the property exchange (all of
// them, or one command's), and one command's icons travel on the clipboard
// as a binary archive under the format STKIconClipboardFormat.
#pragma once

#include "platform/mfc/base/CCmdTarget.h"
#include "toolkit/common/images/ImageManagerIconSet.h"
#include "toolkit/common/images/ImageManagerResource.h"

#include <map>
#include <vector>

namespace win {
class CArchive;
}

namespace VNT {

class CSTKPropExchange;

// The clipboard format of icon sets, registered at start-up.
extern win::UINT STKIconClipboardFormat;
constexpr const char* kSTKIconClipboardFormatName = "Nimbus ToolBar Image";

class CSTKImageManager : public win::CCmdTarget {
public:
    static CSTKImageManager& Instance();
    CSTKImageManager();
    ~CSTKImageManager() override;

    win::BOOL SetIcon(const CSTKImageManagerIconImage& image, win::UINT id, win::SIZE size = win::SIZE{},
                      int state = stkImageNormal);
    win::BOOL SetIcon(win::HICON icon, win::UINT id, win::SIZE size = win::SIZE{}, int state = stkImageNormal);
    // Icons cut from a bitmap side by side; zero ids are separators when
    // the ids outnumber the pieces.
    win::BOOL SetIcons(win::HBITMAP bitmap, const win::UINT* ids, int count, win::SIZE size, int state,
                       win::BOOL alpha);
    win::BOOL SetIcons(win::HIMAGELIST list, const win::UINT* ids, int count, win::SIZE size, int state);
    win::BOOL SetIcons(win::HINSTANCE module, const char* bitmapName, const win::UINT* ids, int count, win::SIZE size,
                       int state);
    // The tool bar resource's non-zero ids over the bitmap resource of the
    // same id (or of bitmapId).
    win::BOOL SetIcons(win::HINSTANCE module, win::UINT toolBarId, int state = stkImageNormal, win::UINT bitmapId = 0);
    win::UINT AddCustomIcon(const CSTKImageManagerIconImage& image);

    CSTKImageManagerIconSet* GetIconSet(win::UINT id) const;
    CSTKImageManagerIcon* GetImage(win::UINT id, int width = 0) const;
    win::BOOL HasIcon(win::UINT id, int width = 0) const;
    void RemoveIcon(win::UINT id);
    void RemoveAll();
    void RefreshAll();
    CSTKImageManagerResource* GetResource(int width, int height);
    const std::map<win::UINT, CSTKImageManagerIconSet*>& GetIconSets() const { return m_mapImages; }

    win::BOOL IsUseResources() const { return m_bUseResources; }
    void SetUseResources(win::BOOL use) { m_bUseResources = use; }
    win::COLORREF GetMaskColor() const { return m_clrMask; }
    void SetMaskColor(win::COLORREF color) { m_clrMask = color; }
    int GetRTLMode() const { return m_nRTLMode; }
    void SetRTLMode(int mode) { m_nRTLMode = mode; }
    // Whether icons drawn on this DC are mirrored.
    win::BOOL IsMirrored(win::HDC dc) const;
    win::UINT GetNextCustomID() const { return m_nCustomID; }
    // Ids above this one are those handed out for user-made icons.
    static constexpr win::UINT kCustomIdBase = 0x10AAA;

    // Persistence: every icon set, one command's icons, the binary form.
    void DoPropExchange(CSTKPropExchange* px);
    void DoPropExchange(win::UINT id, CSTKPropExchange* px);
    void Serialize(win::CArchive& ar) override;
    // Puts the command's icons on the (open) clipboard.
    win::BOOL CopyIconsToClipboard(win::UINT id);
    // Reads icons from the (open) clipboard under a new id; 0 when there
    // are none or they cannot be read.
    win::UINT PasteIconsFromClipboard();
    // The same from bytes of the clipboard form.
    win::UINT PasteIconsFromData(const win::BYTE* data, std::size_t size);

    static win::BOOL AlphaBlend(win::HDC dest, const win::RECT& rcDest, win::HDC source, const win::RECT& rcSource);
    static win::BOOL AlphaBlendConstant(win::HDC dest, const win::RECT& rcDest, win::HDC source,
                                        const win::RECT& rcSource, win::BYTE constantAlpha);
    static win::BOOL TransparentBlt(win::HDC dest, const win::RECT& rcDest, win::HDC source, const win::RECT& rcSource,
                                    win::COLORREF transparent);
    static win::BOOL ColorizeRegion(win::HDC dc, const win::RECT& rc, win::COLORREF light, win::COLORREF dark);
    static win::BOOL GrayRegion(win::HDC dc, const win::RECT& rc, int factor);

private:
    win::BOOL m_bUseResources = win::TRUE;
    win::COLORREF m_clrMask = 0xFFFFFFFF;
    std::map<win::UINT, CSTKImageManagerIconSet*> m_mapImages;
    std::map<win::DWORD, CSTKImageManagerResource*> m_mapResources;
    win::UINT m_nCustomID = kCustomIdBase;
    int m_nRTLMode = 2;
};

}  // namespace VNT
