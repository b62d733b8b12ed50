// The icons of one command, one per width.
#pragma once

#include "platform/mfc/base/CCmdTarget.h"
#include "toolkit/common/images/ImageManagerIcon.h"

#include <map>

namespace VNT {

class CSTKImageManagerIconSet : public win::CCmdTarget {
public:
    CSTKImageManagerIconSet(win::UINT id, CSTKImageManager* manager);
    ~CSTKImageManagerIconSet() override;

    // Width 0: the narrowest icon, 1: the widest; otherwise that width or,
    // when closest is allowed, the nearest one (ties: the narrower).
    CSTKImageManagerIcon* GetIcon(int width, win::BOOL allowClosest = win::TRUE) const;
    CSTKImageManagerIcon* CreateIcon(int width);
    void SetIcon(const CSTKImageManagerIconImage& image, int width, int state);
    // Takes over an icon made elsewhere (one reference), replacing any of
    // the same width.
    void AddIcon(CSTKImageManagerIcon* icon);
    void RemoveAll();
    void RefreshAll();

    win::UINT GetID() const { return m_nID; }
    CSTKImageManager* GetManager() const { return m_pImageManager; }
    const std::map<win::UINT, CSTKImageManagerIcon*>& GetIcons() const { return m_mapIcons; }

private:
    std::map<win::UINT, CSTKImageManagerIcon*> m_mapIcons;
    win::UINT m_nID;
    CSTKImageManager* m_pImageManager;
};

}  // namespace VNT
