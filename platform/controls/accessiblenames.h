#pragma once

class QWidget;

namespace controls {

// Gives each control of `window` that a screen reader could not name the words the window shows
// for it: a label's text (without its access-key mark and closing colon) to the label's buddy,
// a picture button's hint to the button, and its pages' titles to a set of pages. A name already
// given is kept. Runs again without harm, so a window calls it when first shown, after its
// controls have their texts.
void nameControls(QWidget* window);

}  // namespace controls
