#pragma once

#include <QString>
#include <Qt>

class QApplication;
class QMessageBox;
class QWidget;

namespace common {

// The flags of a message box's window: a title bar with a close button only, no minimise or
// maximise button.
Qt::WindowFlags messageBoxFlags();

// The width a window needs for its whole caption in a window manager's title bar: the caption
// in the title-bar font, bold, and room for the window's icon, its buttons and margins.
int captionWidth(const QString& caption, const QWidget* window);

// Gives a message box a title bar with only a close button and makes it at least as wide as its
// caption needs. Call it before the box is shown or while its show event is delivered; texts,
// buttons, default and escape buttons stay as they are.
void fitToCaption(QMessageBox* box);

// Fits every message box the application shows, as it is shown: ours, the help viewer's and the
// toolkit's own.
void fitEveryMessageBox(QApplication* application);

}  // namespace common
