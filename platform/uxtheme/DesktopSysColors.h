// The system colours while visual styles are on: window, text, faces,
// edges, selection, menus, captions and tooltips as the desktop's GTK theme
// draws them, so panes and controls painted with GetSysColor match the
// themed parts in its light and its dark variant alike. With the styles
// off the classic table comes back. Call only on the UI thread.
#pragma once

namespace win::theme {

// Sets the system colours from the theme GTK uses now (`themed`) or back to
// the table they had before the theme first set them. Changes nothing (and
// tells no window) while the colours are already so.
void followDesktopColors(bool themed);

}  // namespace win::theme
