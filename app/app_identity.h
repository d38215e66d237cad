#pragma once
// How the program shows itself to the desktop: the name of its desktop entry and its icon, so that the
// desktop matches the running window to its menu entry and both show the same picture.

#include <QIcon>

namespace kalo::app {

// The icon, at every size rendered into the program.
QIcon AppIcon();

// Names the application (its title and its desktop entry) and gives every window the icon. Call once,
// after the QApplication exists and before the first window opens.
void SetUpApplication();

}  // namespace kalo::app
