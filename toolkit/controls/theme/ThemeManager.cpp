/*
 * Shares one theme object among the controls of a family and tells them when it changes. A host
 * names a factory class; the manager makes that factory once and maps it by runtime class, and the
 * factory makes its style when GetSafeStyle first needs it. The manager's m_pFactories chain links
 * shared and private factories alike, while a factory's m_pHosts chain links the hosts bound to
 * it. SetTheme goes through the map and so leaves private factories alone, whereas RefreshMetrics
 * walks the chain and reaches them too.
 */
#include "toolkit/controls/theme/ThemeManager.h"

#include "toolkit/common/color/ColorManager.h"

#include "platform/gdi/drawing/Blits.h"
#include "platform/mfc/window/CDC.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

namespace VNT {

using win::CObject;
IMPLEMENT_DYNAMIC(CSTThemeManagerStyleFactory, CObject)

win::BOOL CSTThemeManagerStyle::TakeSnapshot(win::CWnd* window) {
    const win::HWND hwnd = window ? window->GetSafeHwnd() : nullptr;
    const win::HWND parent = hwnd ? win::GetParent(hwnd) : nullptr;
    if (!parent || !win::IsWindow(parent))
        return win::FALSE;
    m_bmpSnapshot.DeleteObject();
    win::RECT rect{};
    win::GetWindowRect(hwnd, &rect);
    // A RECT is treated as two points and moved from screen to parent client coordinates. With the
    // parent's client origin at (100, 200), a window at (110, 220) gives left 10 and top 20, where
    // the copy below starts reading.
    win::MapWindowPoints(nullptr, parent, reinterpret_cast<win::POINT*>(&rect), 2);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    win::CDC parentDC;
    parentDC.Attach(win::GetDC(parent));
    win::CDC memory;
    if (memory.CreateCompatibleDC(&parentDC) && m_bmpSnapshot.CreateCompatibleBitmap(&parentDC, width, height)) {
        win::CBitmap* old = memory.SelectObject(&m_bmpSnapshot);
        win::BitBlt(memory.GetSafeHdc(), 0, 0, width, height, parentDC.GetSafeHdc(), rect.left, rect.top, win::SRCCOPY);
        // The bitmap must leave this DC, because a bitmap can be selected into only one DC at a
        // time and DrawTransparentBack selects it into another.
        memory.SelectObject(old);
    }
    // Detach keeps the CDC destructor from deleting a DC that came from GetDC and has to be
    // released instead.
    win::ReleaseDC(parent, parentDC.Detach());
    // TRUE says that a parent was found; whether the bitmap could be made shows in m_bmpSnapshot,
    // which DrawTransparentBack checks for itself.
    return win::TRUE;
}

win::BOOL CSTThemeManagerStyle::DrawTransparentBack(win::CDC* dc, win::CWnd* window) {
    if (!dc || !window || !window->GetSafeHwnd())
        return win::FALSE;
    // The order matters: the style test comes first, so an opaque window costs no snapshot.
    if (!(win::GetWindowLongPtr(window->GetSafeHwnd(), win::GWL_EXSTYLE) & win::WS_EX_TRANSPARENT) ||
        !TakeSnapshot(window) || !m_bmpSnapshot.GetSafeHandle())
        return win::FALSE;
    win::RECT client{};
    window->GetClientRect(&client);
    win::CDC memory;
    if (!memory.CreateCompatibleDC(dc))
        return win::FALSE;
    win::CBitmap* old = memory.SelectObject(&m_bmpSnapshot);
    win::BitBlt(dc->GetSafeHdc(), 0, 0, client.right, client.bottom, memory.GetSafeHdc(), 0, 0, win::SRCCOPY);
    memory.SelectObject(old);
    return win::TRUE;
}

CSTThemeManager& CSTThemeManager::Instance() {
    static CSTThemeManager manager;
    return manager;
}

// Deletes the shared factories that the map owns; a private factory belongs to its host.
CSTThemeManager::~CSTThemeManager() {
    for (auto& entry : m_map)
        delete entry.second;
}

CSTThemeManagerStyleFactory* CSTThemeManager::GetFactory(win::CRuntimeClass* factoryClass) {
    if (!factoryClass)
        return nullptr;
    auto it = m_map.find(factoryClass);
    if (it != m_map.end())
        return it->second;
    if (!factoryClass->IsDerivedFrom(RUNTIME_CLASS(CSTThemeManagerStyleFactory)))
        return nullptr;
    // The IsDerivedFrom test above is what makes this static_cast valid. If the class cannot
    // create an object, nothing is stored and the next request tries again.
    auto* factory = static_cast<CSTThemeManagerStyleFactory*>(factoryClass->CreateObject());
    if (factory)
        m_map[factoryClass] = factory;
    return factory;
}

void CSTThemeManager::SetTheme(int theme) {
    if (theme == m_nTheme)
        return;
    m_nTheme = theme;
    // The colour table is renewed before the factories are re-themed, because new styles read
    // their colours as soon as SetStyle refreshes them.
    CSTKColorManager::RefreshGlobalColors();
    for (auto& entry : m_map)
        entry.second->SetTheme(theme);
}

void CSTThemeManager::RefreshMetrics() {
    for (CSTThemeManagerStyleFactory* factory = m_pFactories; factory;) {
        // Read in advance, since a host that is told may drop its private factory and so unlink it
        // from this chain. Factories without a style are passed over; theirs will load current
        // values when it is made.
        CSTThemeManagerStyleFactory* next = factory->m_pNext;
        if (factory->m_pStyle) {
            factory->RefreshMetrics();
            factory->tellHosts();
        }
        factory = next;
    }
}

CSTThemeManagerStyleFactory::CSTThemeManagerStyleFactory() {
    CSTThemeManager& manager = CSTThemeManager::Instance();
    m_pNext = manager.m_pFactories;
    manager.m_pFactories = this;
}

CSTThemeManagerStyleFactory::~CSTThemeManagerStyleFactory() {
    delete m_pStyle;
    CSTThemeManager& manager = CSTThemeManager::Instance();
    // The walk holds the address of the pointer that leads to the current factory, so removing the
    // first one needs no special case.
    for (CSTThemeManagerStyleFactory** link = &manager.m_pFactories; *link; link = &(*link)->m_pNext) {
        if (*link == this) {
            *link = m_pNext;
            break;
        }
    }
    // A host still bound here must not reach the deleted factory later.
    for (CSTThemeManagerStyleHost* host = m_pHosts; host;) {
        CSTThemeManagerStyleHost* next = host->m_pNext;
        if (host->m_pSharedFactory == this)
            host->m_pSharedFactory = nullptr;
        if (host->m_pOwnFactory == this) {
            host->m_pOwnFactory = nullptr;
            // Without this reset the host's destructor would delete the same factory a second
            // time.
            host->m_bOwnsOwnFactory = win::FALSE;
        }
        host->m_pNext = nullptr;
        host = next;
    }
}

CSTThemeManagerStyle* CSTThemeManagerStyleFactory::CreateTheme(int) { return nullptr; }

void CSTThemeManagerStyleFactory::RefreshMetrics() {
    if (m_pStyle)
        m_pStyle->RefreshMetrics();
}

CSTThemeManagerStyle* CSTThemeManagerStyleFactory::GetSafeStyle() {
    if (!m_pStyle) {
        m_pStyle = CreateTheme(CSTThemeManager::Instance().GetTheme());
        if (m_pStyle) {
            // The style gets its factory before its first RefreshMetrics, so an override can
            // already use the link. If CreateTheme gives null, the next call tries again.
            m_pStyle->m_pFactory = this;
            m_pStyle->RefreshMetrics();
        }
    }
    return m_pStyle;
}

// A number for which CreateTheme gives null keeps the present style, as SetStyle ignores null.
void CSTThemeManagerStyleFactory::SetTheme(int theme) { SetStyle(CreateTheme(theme)); }

void CSTThemeManagerStyleFactory::SetStyle(CSTThemeManagerStyle* style) {
    if (!style)
        return;
    // Handing in the current style again must not delete it; it is refreshed and the hosts are
    // told as for a new one.
    if (style != m_pStyle)
        delete m_pStyle;
    m_pStyle = style;
    style->m_pFactory = this;
    style->RefreshMetrics();
    tellHosts();
}

void CSTThemeManagerStyleFactory::tellHosts() {
    for (CSTThemeManagerStyleHost* host = m_pHosts; host;) {
        // A host may rebind itself while it is told.
        CSTThemeManagerStyleHost* next = host->m_pNext;
        host->OnThemeChanged();
        host = next;
    }
}

CSTThemeManagerStyleHost::CSTThemeManagerStyleHost(win::CRuntimeClass* factoryClass) {
    if (factoryClass)
        SetFactory(factoryClass);
}

CSTThemeManagerStyleHost::~CSTThemeManagerStyleHost() {
    // Must precede the delete, because leave walks the host list inside the factory.
    leave(currentFactory());
    if (m_bOwnsOwnFactory)
        delete m_pOwnFactory;
}

// A host has a single m_pNext and can therefore be in one list at a time; callers leave the old
// factory before joining another.
void CSTThemeManagerStyleHost::join(CSTThemeManagerStyleFactory* factory) {
    if (!factory)
        return;
    m_pNext = factory->m_pHosts;
    factory->m_pHosts = this;
}

void CSTThemeManagerStyleHost::leave(CSTThemeManagerStyleFactory* factory) {
    if (!factory)
        return;
    for (CSTThemeManagerStyleHost** link = &factory->m_pHosts; *link; link = &(*link)->m_pNext) {
        if (*link == this) {
            *link = m_pNext;
            break;
        }
    }
    m_pNext = nullptr;
}

CSTThemeManagerStyleFactory* CSTThemeManagerStyleHost::CreateFactory() {
    if (!m_pFactoryClass)
        return nullptr;
    win::CObject* object = m_pFactoryClass->CreateObject();
    auto* factory = dynamic_cast<CSTThemeManagerStyleFactory*>(object);
    // An object of some other class is destroyed here, so the caller gets a real factory or null.
    if (!factory)
        delete object;
    return factory;
}

void CSTThemeManagerStyleHost::SetFactory(win::CRuntimeClass* factoryClass) {
    // A host with a private factory is not in the shared factory's list, so its membership stays
    // as it is and just the shared pointer changes.
    if (!m_pOwnFactory)
        leave(m_pSharedFactory);
    m_pFactoryClass = factoryClass;
    m_pSharedFactory = CSTThemeManager::Instance().GetFactory(factoryClass);
    if (!m_pOwnFactory)
        join(m_pSharedFactory);
}

CSTThemeManagerStyle* CSTThemeManagerStyleHost::GetStyle() {
    CSTThemeManagerStyleFactory* factory = currentFactory();
    return factory ? factory->GetSafeStyle() : nullptr;
}

void CSTThemeManagerStyleHost::SetTheme(CSTThemeManagerStyle* style) {
    if (!m_pOwnFactory && !style)
        return;
    leave(currentFactory());
    if (m_bOwnsOwnFactory)
        delete m_pOwnFactory;
    m_pOwnFactory = nullptr;
    m_bOwnsOwnFactory = win::FALSE;
    if (style) {
        m_pOwnFactory = CreateFactory();
        if (m_pOwnFactory) {
            // A private factory is not re-themed by the manager.
            m_pOwnFactory->SetStyle(style);
            m_bOwnsOwnFactory = win::TRUE;
        } else {
            // The host has taken ownership of the style, so without a factory to hold it the style
            // is deleted and the host falls back to the shared theme.
            delete style;
        }
    }
    // The host joins the new factory's list only after this call. SetStyle above therefore did not
    // reach it through tellHosts, and it hears of the change once.
    OnThemeChanged();
    join(currentFactory());
}

}  // namespace VNT
