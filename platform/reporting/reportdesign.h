#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <vector>

// What a banded report prints, in pixels of the report design at 96 per inch, each position
// from its band's top-left corner.
namespace reporting {

enum class ElementKind {
    Label,  // a fixed caption at a position, sized to its text
    Data,   // a field's display text, left-aligned in a box and cut at its right edge
    Line,   // a thin horizontal line along the top edge of a box, over its width
};

struct Element {
    ElementKind kind = ElementKind::Label;
    QString name;  // the element's designer name, e.g. "QRLabel1"
    QString text;  // a label's caption, or a data text's field name
    QRect box;     // left, top, width, height; a label's size follows from its text
    QFont font;    // pixel size in design pixels
    QColor color = Qt::black;
};

struct Band {
    QString name;
    int height = 0;
    std::vector<Element> elements;
};

// A report of one page-header band, printed at the top of every page, and one detail band,
// printed once a record; the bands stack from the top of the printable area, shifted right by
// the left margin.
struct ReportDesign {
    QString title;  // the listing's name, e.g. "Relatório de CDs": a saved copy's file name
    double leftMarginMm = 0;
    Band pageHeader;
    Band detail;
};

// A design pixel is 1/96 inch.
constexpr double kDesignDpi = 96.0;
inline double mmToDesign(double mm) { return mm / 25.4 * kDesignDpi; }

// Fonts as a listing names them: family, style and character height in design pixels.
QFont designFont(const QString& family, int pixels, bool bold = false);

// Maps the classic sans-serif family the listings and windows name onto the installed
// metric-compatible one; Arial is mapped by fontconfig itself.
void substituteClassicFonts();

}  // namespace reporting
