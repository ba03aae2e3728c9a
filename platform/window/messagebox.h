// The modal message box. Shown with SDL when a display can show one; the caption and the text
// always go to standard error as well, so a headless run keeps the report.
#pragma once

namespace pwindow {

enum MessageBoxStyle : unsigned {
  kOk = 0x0,
  kIconHand = 0x10,  // the error icon with one OK button
};

// Full-screen windows leave full screen first, and the box is shown over the active window.
// Waits until the user closes the box. Returns 1 (OK).
int ShowMessageBox(const char* text, const char* caption, unsigned style);

}  // namespace pwindow
