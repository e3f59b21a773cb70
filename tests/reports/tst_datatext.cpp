// A data text of a listing in its box: drawn as it always was when it fits; a little too wide,
// drawn whole with narrower letters (down to 80 % of their width); wider still, narrowed that
// far and cut at the box's edge. The text is a mark at each end with spaces between, so that
// where the ink ends tells whether the last mark was drawn.
#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QtTest>
#include <functional>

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

// Texts as listings meet them and as they should not: accents, repeats on the next rows (the
// layout kept), spaces at either end, ligatures, other scripts and fallback fonts, controls that
// drawText turns into spaces, a text far wider than its box.
const QStringList kCases = {
    QStringLiteral("José Freitas"),
    QStringLiteral("José Freitas"),
    QStringLiteral("Acústico"),
    QStringLiteral("Acústico"),
    QStringLiteral("Maré Brasileira de São João do Piauí e Conceição"),
    QStringLiteral("   três espaços antes"),
    QStringLiteral("três espaços depois   "),
    QStringLiteral("8") + QString(30, QLatin1Char(' ')) + QStringLiteral("8"),
    QStringLiteral("office affluent fjord"),
    QStringLiteral("A&B Ç Ñ Ü ß ÿ Œ"),
    QStringLiteral("e\u0301 combinado"),
    QStringLiteral("שלום עולם"),
    QStringLiteral("日本語のタイトル"),
    QStringLiteral("Tab\there"),
    QStringLiteral("duas\nlinhas"),
    QStringLiteral("(11) 98765-4321"),
    QString(300, QLatin1Char('W')),
};

// Draws every case in boxes of several widths, each case in the next of three columns, as a
// listing's rows are drawn, then as captions, in a page-wide rectangle and in one too small for
// it: `draw` is given the box, the text, its column and whether it is a caption.
using Draw = std::function<void(const QRectF&, const QString&, int, bool)>;
void drawCases(QPainter& painter, const Draw& draw) {
    painter.setFont(dataFont());
    painter.setPen(Qt::black);
    double top = 5;
    for (const double width : {30.0, 90.0, 170.0, 400.0}) {
        for (int i = 0; i < kCases.size(); ++i) {
            draw(QRectF(5 + 200 * (i % 3), top, width, kHeight), kCases[i], i % 3, false);
            if (i % 3 == 2) top += 20;
        }
        top += 20;
    }
    for (const QSizeF room : {QSizeF(2000, 200), QSizeF(60, 10)}) {
        for (int i = 0; i < kCases.size(); ++i) {
            draw(QRectF(QPointF(5 + 200 * (i % 3), top), room), kCases[i], i % 3, true);
            if (i % 3 == 2) top += 20;
        }
        top += 20;
    }
}

// The page streams of a PDF, inflated.
QList<QByteArray> pageStreams(const QByteArray& pdf) {
    QList<QByteArray> streams;
    static const QRegularExpression stream(QStringLiteral("stream\r?\n"));
    qsizetype at = 0;
    while (true) {
        const auto match = stream.match(QString::fromLatin1(pdf), at);
        if (!match.hasMatch()) break;
        const qsizetype start = match.capturedEnd();
        const qsizetype end = pdf.indexOf("endstream", start);
        QByteArray packed = pdf.mid(start, end - start);
        // qUncompress wants the expected length first; a generous guess does.
        packed.prepend(QByteArray::fromHex("01000000"));
        const QByteArray inflated = qUncompress(packed);
        streams << (inflated.isEmpty() ? pdf.mid(start, end - start) : inflated);
        at = end;
    }
    return streams;
}

// The cases drawn one way, as a PDF's streams (no dates or file offsets).
QList<QByteArray> asPdf(const std::function<void(QPainter&)>& drawAll) {
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&out);
        writer.setResolution(1200);
        QPainter painter(&writer);
        painter.scale(1200 / 96.0, 1200 / 96.0);
        drawAll(painter);
    }
    return pageStreams(out.data());
}

QImage asImage(double scale, const std::function<void(QPainter&)>& drawAll) {
    QImage image(int(620 * scale), int(900 * scale), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(scale, scale);
    drawAll(painter);
    return image;
}

void drawPlain(QPainter& painter) {
    drawCases(painter, [&](const QRectF& box, const QString& text, int, bool caption) {
        if (caption)
            painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
        else
            reporting::drawDataText(painter, box, text);
    });
}

void drawLaidOutOnce(QPainter& painter) {
    reporting::DataTextPainter texts;
    drawCases(painter, [&](const QRectF& box, const QString& text, int column, bool caption) {
        if (caption)
            texts.drawCaption(painter, box, text, column);
        else
            texts.draw(painter, box, text, column);
    });
}

}  // namespace

class DataText : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { reporting::substituteClassicFonts(); }
    void fitsDrawnAsAlways();
    void narrowedOrCut_data();
    void narrowedOrCut();
    void laidOutOnceDrawsTheSame();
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

// The listings draw each data text and caption from one layout kept while the text repeats: the
// PDF holds the very same operators as the plain way writes, and a raster page the same pixels.
void DataText::laidOutOnceDrawsTheSame() {
    const QList<QByteArray> plain = asPdf(drawPlain);
    const QList<QByteArray> once = asPdf(drawLaidOutOnce);
    QVERIFY(!plain.isEmpty());
    QVERIFY(plain.first().contains("Tj"));
    QCOMPARE(once.size(), plain.size());
    for (qsizetype i = 0; i < plain.size(); ++i) QCOMPARE(once[i], plain[i]);
    for (const double scale : {1.0, 3.0})
        QCOMPARE(asImage(scale, drawLaidOutOnce), asImage(scale, drawPlain));
}

QTEST_MAIN(DataText)
#include "tst_datatext.moc"
