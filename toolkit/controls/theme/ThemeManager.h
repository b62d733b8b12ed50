// Themes of the classic controls: one style factory per control family
// holds that family's current theme object and the controls (hosts) that
// draw with it; the process-wide manager re-themes every factory at once.
// Theme numbers: 0 default, 1 Office XP look, 2 Office 2003 look.
#pragma once

#include "platform/mfc/base/CObject.h"
#include "platform/mfc/window/CGdiObject.h"
#include "platform/window/WinTypes.h"

#include <map>

namespace win {
class CDC;
class CWnd;
}  // namespace win

namespace VNT {

class CSTThemeManagerStyleFactory;
class CSTThemeManagerStyleHost;

// The base of every theme object.
class CSTThemeManagerStyle {
public:
    virtual ~CSTThemeManagerStyle() = default;
    virtual void RefreshMetrics() {}
    // Copies what the parent shows under the window; FALSE without a
    // parent window.
    virtual win::BOOL TakeSnapshot(win::CWnd* window);
    // For a WS_EX_TRANSPARENT window: draws the parent's pixels under it at
    // (0, 0); FALSE (nothing drawn) otherwise.
    virtual win::BOOL DrawTransparentBack(win::CDC* dc, win::CWnd* window);

    CSTThemeManagerStyleFactory* m_pFactory = nullptr;
    int m_nThemeKind = 0;
    win::CBitmap m_bmpSnapshot;
};

// One per control family: makes and holds the family's current theme.
class CSTThemeManagerStyleFactory : public win::CObject {
    DECLARE_DYNAMIC(CSTThemeManagerStyleFactory)
public:
    CSTThemeManagerStyleFactory();
    ~CSTThemeManagerStyleFactory() override;
    CSTThemeManagerStyleFactory(const CSTThemeManagerStyleFactory&) = delete;
    CSTThemeManagerStyleFactory& operator=(const CSTThemeManagerStyleFactory&) = delete;

    // A new theme object for the number, or null (the base makes none).
    virtual CSTThemeManagerStyle* CreateTheme(int theme);
    virtual void RefreshMetrics();

    CSTThemeManagerStyle* GetSafeStyle();
    void SetTheme(int theme);
    // Takes the style; a null style changes nothing.
    void SetStyle(CSTThemeManagerStyle* style);
    // Calls OnThemeChanged of every host bound here.
    void tellHosts();

    CSTThemeManagerStyle* m_pStyle = nullptr;
    CSTThemeManagerStyleHost* m_pHosts = nullptr;
    CSTThemeManagerStyleFactory* m_pNext = nullptr;
};

// A control's link to its family's theme: the shared factory, or a private
// one holding a style of the control's own.
class CSTThemeManagerStyleHost {
public:
    explicit CSTThemeManagerStyleHost(win::CRuntimeClass* factoryClass = nullptr);
    virtual ~CSTThemeManagerStyleHost();
    CSTThemeManagerStyleHost(const CSTThemeManagerStyleHost&) = delete;
    CSTThemeManagerStyleHost& operator=(const CSTThemeManagerStyleHost&) = delete;

    virtual CSTThemeManagerStyleFactory* CreateFactory();
    virtual void OnThemeChanged() {}

    void SetFactory(win::CRuntimeClass* factoryClass);
    CSTThemeManagerStyle* GetStyle();
    // With a style the host keeps it privately (taking it); null returns to
    // the shared factory.
    void SetTheme(CSTThemeManagerStyle* style);
    CSTThemeManagerStyleFactory* currentFactory() const { return m_pOwnFactory ? m_pOwnFactory : m_pSharedFactory; }

    win::BOOL m_bOwnsOwnFactory = win::FALSE;
    win::CRuntimeClass* m_pFactoryClass = nullptr;
    CSTThemeManagerStyleFactory* m_pOwnFactory = nullptr;
    CSTThemeManagerStyleFactory* m_pSharedFactory = nullptr;
    CSTThemeManagerStyleHost* m_pNext = nullptr;

private:
    void join(CSTThemeManagerStyleFactory* factory);
    void leave(CSTThemeManagerStyleFactory* factory);
};

class CSTThemeManager {
public:
    static CSTThemeManager& Instance();
    CSTThemeManager(const CSTThemeManager&) = delete;
    CSTThemeManager& operator=(const CSTThemeManager&) = delete;

    // The factory of that class, made and registered on first request; null
    // for a null class or one that cannot make a factory.
    CSTThemeManagerStyleFactory* GetFactory(win::CRuntimeClass* factoryClass);
    // A new number refreshes the colour table and re-themes every factory.
    void SetTheme(int theme);
    int GetTheme() const { return m_nTheme; }
    // After a system colour or setting change: every family's current theme
    // reloads its metrics and the family's controls are told.
    void RefreshMetrics();

    CSTThemeManagerStyleFactory* m_pFactories = nullptr;

private:
    CSTThemeManager() = default;
    ~CSTThemeManager();
    std::map<win::CRuntimeClass*, CSTThemeManagerStyleFactory*> m_map;
    int m_nTheme = 0;
};

}  // namespace VNT
