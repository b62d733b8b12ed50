// Saving and loading a ribbon's state through a property exchange: the
// quick-access placement, the minimised and customisable switches (read
// only from data new enough to hold them), and for a customisable ribbon
// the system button, tabs, groups and their controls; always the
// quick-access controls. Loading reads everything first and checks it
// (counts bounded, ids unique, context colours 0..7, known control types
// and styles); a section that fails leaves the ribbon as it was.
#pragma once

#include "toolkit/common/persist/PropExchange.h"
#include "toolkit/ribbon/bar/RibbonBar.h"

#include <string>

namespace VNT {

// Bounds on what a saved ribbon may describe.
constexpr int kRibbonMaxStoredTabs = 64;
constexpr int kRibbonMaxStoredGroups = 64;
constexpr int kRibbonMaxStoredControls = 256;
constexpr int kRibbonMaxStoredTotal = 4096;

// Schema versions from which "Minimized" and "Customizable" are stored.
constexpr int kRibbonSchemaMinimized = 19;
constexpr int kRibbonSchemaCustomizable = 24;

// False when loading failed (the ribbon unchanged), with the reason.
bool STKExchangeRibbon(CSTKPropExchange* px, CSTKRibbonBar* bar, std::string* error = nullptr);

// The same through an XML file; saving replaces the file atomically.
bool STKSaveRibbonFile(CSTKRibbonBar* bar, const char* path);
bool STKLoadRibbonFile(CSTKRibbonBar* bar, const char* path, std::string* error);
// Loads the text of a saved ribbon file.
bool STKLoadRibbonText(CSTKRibbonBar* bar, const std::string& text, std::string* error);

// The largest ribbon file read.
constexpr std::size_t kRibbonMaxFileBytes = 16u << 20;

}  // namespace VNT
