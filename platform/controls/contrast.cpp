/*
 * Measures contrast between colours the way the web's accessibility guidelines do, and lifts a
 * palette's disabled text colours until they reach kReadableContrast. luminance linearises each
 * sRGB channel through channel and weights the three, and readableOn mixes the text towards black
 * or white in twentieths through mixed until the ratio is met.
 */
#include "contrast.h"

#include <cmath>

namespace controls {

namespace {

double channel(double value) {
    // For example, 0.5 becomes ((0.5 + 0.055) / 1.055)^2.4, about 0.214.
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& color) {
    const QColor rgb = color.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) +
           0.0722 * channel(rgb.blueF());
}

QColor mixed(const QColor& from, const QColor& to, double share) {
    const QColor a = from.toRgb(), b = to.toRgb();
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * share),
                            float(a.greenF() + (b.greenF() - a.greenF()) * share),
                            float(a.blueF() + (b.blueF() - a.blueF()) * share));
}

// The colour nearest `text` on its way to black or white that reads on `background`.
QColor readableOn(const QColor& text, const QColor& background) {
    if (contrastRatio(text, background) >= kReadableContrast) return text;
    // The end point is whichever of black or white contrasts more with the background; a tie goes
    // to black.
    const QColor target =
        contrastRatio(Qt::black, background) >= contrastRatio(Qt::white, background)
            ? QColor(Qt::black)
            : QColor(Qt::white);
    // There are twenty steps of 5% each. Step 20 is the target itself, and when even that falls
    // short the target is returned all the same.
    for (int step = 1; step <= 20; ++step) {
        const QColor candidate = mixed(text, target, step / 20.0);
        if (contrastRatio(candidate, background) >= kReadableContrast) return candidate;
    }
    return target;
}

}  // namespace

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    // The result does not depend on argument order: white on black gives (1 + 0.05) / (0 + 0.05) =
    // 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QPalette withReadableDisabledText(QPalette palette) {
    const std::pair<QPalette::ColorRole, QPalette::ColorRole> pairs[] = {
        {QPalette::Text, QPalette::Base},
        {QPalette::WindowText, QPalette::Window},
        {QPalette::ButtonText, QPalette::Button},
        {QPalette::PlaceholderText, QPalette::Base},
    };
    // Only the Disabled group changes; the Active and Inactive colours stay as they were given.
    for (const auto& [text, background] : pairs)
        palette.setColor(QPalette::Disabled, text,
                         readableOn(palette.color(QPalette::Disabled, text),
                                    palette.color(QPalette::Disabled, background)));
    return palette;
}

}  // namespace controls
