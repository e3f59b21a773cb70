// A data text of a listing in its box: drawn as it always was when it fits; a little too wide,
// drawn whole with narrower letters (down to 80 % of their width); wider still, narrowed that
// far and cut at the box's edge. The text is a mark at each end with spaces between, so that
// where the ink ends tells whether the last mark was drawn.
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QtTest>

#include "platform/reporting/reportdesign.h"
#include "platform/reporting/reportprinter.h"

namespace {

const QString kText = QStringLiteral("8") + QString(30, QLatin1Char(' ')) + QStringLiteral("8");
constexpr double kLeft = 10, kTop = 10, kHeight = 17;

QFont dataFont() { return reporting::designFont(QStringLiteral("MS Sans Serif"), 11); }

double naturalWidth() { return QFontMetricsF(dataFont()).horizontalAdvance(kText); }

// The text drawn in a box `width` wide on a white page; `plain` draws it as listings always did,
// whole and cut at the box.
QImage drawn(double width, bool plain = false) {
    QImage image(400, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(dataFont());
    painter.setPen(Qt::black);
    const QRectF box(kLeft, kTop, width, kHeight);
    if (plain) {
        painter.setClipRect(box);
        painter.drawText(QRectF(kLeft, kTop, 4000, kHeight),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, kText);
    } else {
        reporting::drawDataText(painter, box, kText);
    }
    painter.end();
    return image;
}

// The rightmost column holding ink; -1 on a blank page.
int inkRight(const QImage& image) {
    for (int x = image.width() - 1; x >= 0; --x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 160) return x;
    return -1;
}

}  // namespace

class DataText : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { reporting::substituteClassicFonts(); }
    void fitsDrawnAsAlways();
    void narrowedOrCut_data();
    void narrowedOrCut();
};

void DataText::fitsDrawnAsAlways() {
    for (const double room : {naturalWidth(), naturalWidth() + 20})
        QCOMPARE(drawn(room), drawn(room, true));
}

void DataText::narrowedOrCut_data() {
    QTest::addColumn<double>("share");  // the box's width as a share of the text's
    QTest::addColumn<bool>("whole");
    QTest::newRow("95 %: narrowed, whole") << 0.95 << true;
    QTest::newRow("82 %: narrowed, whole") << 0.82 << true;
    QTest::newRow("75 %: narrowed to 80 % and cut") << 0.75 << false;
    QTest::newRow("50 %: narrowed to 80 % and cut") << 0.5 << false;
}

void DataText::narrowedOrCut() {
    QFETCH(double, share);
    QFETCH(bool, whole);
    const double width = naturalWidth() * share;
    const QImage image = drawn(width);
    const int right = inkRight(image);
    // Never past the box.
    QVERIFY2(right <= kLeft + width, qPrintable(QString::number(right)));
    if (whole) {
        // The last mark ends at the box's edge.
        QVERIFY2(right >= kLeft + width - 3, qPrintable(QString::number(right)));
    } else {
        // Only the first mark shows, narrowed: the last one is past the edge.
        QVERIFY2(
            right < kLeft + QFontMetricsF(dataFont()).horizontalAdvance(QStringLiteral("8")) + 2,
            qPrintable(QString::number(right)));
        QVERIFY(right > kLeft);
    }
    // Not the plain cut of before: the letters are narrower.
    QVERIFY(image != drawn(width, true));
}

QTEST_MAIN(DataText)
#include "tst_datatext.moc"
