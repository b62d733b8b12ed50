// Stand-in figures for the graphics card, set from the diagnostics settings
// so that the decisions taken from the card (shadows, antialiasing, bevels,
// full-screen size, texture scale) can be tried on any machine. While one is
// set, every reader of the card's figure sees it instead of the probe.
#pragma once

#include <cstdint>
#include <string>

namespace VNT {
namespace GraphicsOverrides {

// Bytes of video memory; -1 when not overridden. A negative value clears.
std::int64_t videoMemory();
void setVideoMemory(std::int64_t bytes);

// The card's description; empty when not overridden.
std::string cardName();
void setCardName(const std::string& name);

}  // namespace GraphicsOverrides
}  // namespace VNT
