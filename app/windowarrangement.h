#pragma once

#include <QRect>

class QMdiArea;

// How the frame's "Janelas" commands lay out its child windows. No arrangement touches a form:
// a window given less room than its design scrolls its form, and "Cascata" gives every window
// its design size back.
namespace arrangement {

// The room the windows are laid out in: the frame's client area, without its scroll bars.
QRect clientRoom(const QMdiArea* area);

// Each child window at its design size, one after another, shifted down and right by a title
// bar's height. The shift starts again at the top left corner where a window would run past the
// right or bottom edge, and a window larger than the client area is cut to it (its form
// scrolls), so every title bar and close box lies inside.
void cascade(QMdiArea* area);
// One above another, each as wide as the client area (horizontal), or side by side, each as high
// as the client area (vertical), sharing it equally. No window gets less than the least size at
// which its form still scrolls; when they do not fit so, they run past the edge and the client
// area scrolls.
void tile(QMdiArea* area, bool horizontal);
// The minimised child windows in a row along the bottom of the client area.
void arrangeIcons(QMdiArea* area);

}  // namespace arrangement
