#pragma once

#include <QColor>
#include <QPalette>

// Text that stays readable: contrast as the web's accessibility guidelines measure it, and a
// palette whose disabled texts keep a readable contrast against their background.
namespace controls {

// The contrast ratio of two colours, 1 (none) to 21 (black on white): (L1 + 0.05) / (L2 + 0.05)
// of their relative luminances, the lighter over the darker.
double contrastRatio(const QColor& a, const QColor& b);

// The readable minimum for ordinary text.
constexpr double kReadableContrast = 4.5;

// `palette` with each disabled text role (text, window text, button text, placeholder) moved
// towards black or white, whichever its background allows, until it stands at least at the
// readable minimum against that background; roles already readable are kept as they are.
QPalette withReadableDisabledText(QPalette palette);

}  // namespace controls
