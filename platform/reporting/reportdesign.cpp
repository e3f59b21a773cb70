/*
 * Builds fonts sized in design pixels rather than points, and registers substitutions so that a
 * listing naming a classic family draws with an installed one.
 */
#include "reportdesign.h"

namespace reporting {

QFont designFont(const QString& family, int pixels, bool bold) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

void substituteClassicFonts() {
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
}

}  // namespace reporting
