// The render settings item behind the game windows. Binding makes the item
// (once per process), points the latched graphics-mode reader at it and
// hands its quality bounds and swap delay to the game windows, now and at
// every change of the item. Unbound, the windows keep their defaults: the
// mode reads Automatic, every bound 100, delayed swapping on.
#pragma once

#include "gamewindow/FrameQuality.h"

class CRenderSettings;

namespace VNT {

// What a game window takes from the item for its frame loop.
FrameQualitySettings frameQualityOf(const CRenderSettings& settings);

// Registers the item's class (after the core's), makes the item under the
// settings root when there is none and binds it. Call before the first game
// window is made: the first window latches the graphics mode for the
// process. Binding again does nothing.
void bindRenderSettings();
// The bound item, or null while unbound.
CRenderSettings* boundRenderSettings();
// Whether a graphics-mode write-back also saves the settings file. The studio,
// which loads the user's settings, turns it on; a host that never reads the
// file leaves it off so it cannot overwrite them.
void setSettingsSaving(bool on);
// The write-back of a window that fell back and still could not make its
// OpenGL window: the bound item takes the mode that did not fail, and the
// settings file is saved when saving is on. Unbound, nothing is stored.
void writeBackGraphicsMode(int mode);
// Stops following the item; the windows keep what they were given last and
// the graphics-mode reader reads Automatic again.
void unbindRenderSettings();

// What a game window does when it binds a workspace: the bound item lifts
// stored quality bounds to its default profile once. Without a binding it
// does nothing.
void applyRenderQualityProfile();

}  // namespace VNT
