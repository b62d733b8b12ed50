/*
 * Keeps a command's icons in a map ordered by width and holds one reference to each. CreateIcon
 * makes a missing width on demand, SetIcon stores through it, and AddIcon takes over a finished
 * icon. Replacing or removing an icon clears its images first, then gives up the reference.
 */
#include "toolkit/common/images/ImageManagerIconSet.h"

#include <cstdlib>

namespace VNT {

using namespace win;

CSTKImageManagerIconSet::CSTKImageManagerIconSet(UINT id, CSTKImageManager* manager)
    : m_nID(id), m_pImageManager(manager) {}

CSTKImageManagerIconSet::~CSTKImageManagerIconSet() { RemoveAll(); }

CSTKImageManagerIcon* CSTKImageManagerIconSet::GetIcon(int width, BOOL allowClosest) const {
    if (m_mapIcons.empty())
        return nullptr;
    if (width == 0)
        return m_mapIcons.begin()->second;
    if (width == 1)
        return m_mapIcons.rbegin()->second;
    // A stored width of 0 or 1 can't be asked for by number, as both have a special meaning above.
    const auto exact = m_mapIcons.find(UINT(width));
    if (exact != m_mapIcons.end())
        return exact->second;
    if (!allowClosest)
        return nullptr;
    CSTKImageManagerIcon* best = nullptr;
    long long bestDistance = 0;
    for (const auto& [w, icon] : m_mapIcons) {
        // Computed in long long so that the unsigned key can't wrap. The strict comparison below
        // keeps the first of equals: for 20 with 16 and 24 stored, 16 wins.
        const long long distance = std::llabs((long long)w - width);
        if (!best || distance < bestDistance) {
            best = icon;
            bestDistance = distance;
        }
    }
    return best;
}

// The height of 15 holds until a normal image brings its own.
CSTKImageManagerIcon* CSTKImageManagerIconSet::CreateIcon(int width) {
    auto& slot = m_mapIcons[UINT(width)];
    if (!slot)
        slot = new CSTKImageManagerIcon(m_nID, width, 15, this);
    return slot;
}

void CSTKImageManagerIconSet::AddIcon(CSTKImageManagerIcon* icon) {
    auto& slot = m_mapIcons[UINT(icon->GetWidth())];
    // Adding the icon already in the slot must not release it.
    if (slot && slot != icon) {
        slot->Clear(TRUE);
        slot->InternalRelease();
    }
    slot = icon;
}

void CSTKImageManagerIconSet::SetIcon(const CSTKImageManagerIconImage& image, int width, int state) {
    CSTKImageManagerIcon* icon = CreateIcon(width);
    switch (state) {
    case stkImageNormal: icon->SetNormalIcon(image); break;
    case stkImageDisabled: icon->SetDisabledIcon(image); break;
    case stkImageHot: icon->SetHotIcon(image); break;
    case stkImageChecked: icon->SetCheckedIcon(image); break;
    case stkImagePressed: icon->SetPressedIcon(image); break;
    // An unknown state stores nothing, though the icon for the width has been created.
    default: break;
    }
}

void CSTKImageManagerIconSet::RemoveAll() {
    for (auto& [width, icon] : m_mapIcons) {
        icon->Clear(TRUE);
        icon->InternalRelease();
    }
    m_mapIcons.clear();
}

void CSTKImageManagerIconSet::RefreshAll() {
    for (auto& [width, icon] : m_mapIcons)
        icon->Refresh();
}

}  // namespace VNT
