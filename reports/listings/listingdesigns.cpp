/*
 * Builds the page layout of each listing as a value: a page-header band with the title, the column
 * captions and two rules, and a detail band of data fields printed once a record. The helpers fill
 * the element aggregate in its fixed order of kind, name, text or field, rectangle, font and
 * colour, so each design reads as a list of positioned elements. Each design function builds a
 * fresh copy, so a caller may change what it gets back.
 */
#include "listingdesigns.h"

#include <QGuiApplication>
#include <QPalette>

#include "data/catalogue.h"

namespace listingdesigns {

namespace {

using reporting::Element;
using reporting::ElementKind;

// A rule one unit high in black; its text and font are left empty.
Element line(const char* name, int left, int top, int width) {
    return {ElementKind::Line, QLatin1String(name), {}, QRect(left, top, width, 1), {}, Qt::black};
}

// Captions get a zero-sized rectangle, so only their left and top place them; the colour is black
// unless one is given.
Element label(const char* name, const QString& caption, int left, int top, const QFont& font,
              const QColor& color = Qt::black) {
    return {ElementKind::Label, QLatin1String(name), caption, QRect(left, top, 0, 0), font, color};
}

// Every data field prints in the same regular MS Sans Serif at 11 in black; only its place and
// size vary.
Element data(const char* name, catalogue::Name field, int left, int top, int width, int height) {
    return {ElementKind::Data,
            QLatin1String(name),
            field,
            QRect(left, top, width, height),
            reporting::designFont(QStringLiteral("MS Sans Serif"), 11),
            Qt::black};
}

// Both pass true for the bold style and hand the size on to reporting::designFont unchanged.
QFont arialBold(int pixels) { return reporting::designFont(QStringLiteral("Arial"), pixels, true); }
QFont sansBold(int pixels) {
    return reporting::designFont(QStringLiteral("MS Sans Serif"), pixels, true);
}

}  // namespace

reporting::ReportDesign cds() {
    reporting::ReportDesign design;
    design.title = QStringLiteral("Relatório de CDs");
    // Only the CD listing sets a left margin; the other two keep whatever ReportDesign starts
    // with.
    design.leftMarginMm = 13;
    // The title label reads design.title, so the title has to be set before this band is built.
    design.pageHeader = {
        QStringLiteral("QRBand1"),
        65,
        {
            line("QRShape2", 7, 5, 569),
            label("QRLabel1", design.title, 7, 16, arialBold(16)),
            label("QRLabel6", QStringLiteral("Artista"), 7, 45, arialBold(11)),
            label("QRLabel2", QStringLiteral("Título"), 147, 45, arialBold(11)),
            label("QRLabel3", QStringLiteral("Aquisição"), 302, 45, arialBold(11)),
            label("QRLabel4", QStringLiteral("Estilo"), 377, 45, arialBold(11)),
            label("QRLabel7", QStringLiteral("No."), 466, 43, arialBold(11)),
            label("QRLabel5", QStringLiteral("Emprestado"), 504, 45, arialBold(11)),
            line("QRShape1", 7, 57, 569),
        }};
    // Each record takes a 30-unit band, with all six fields on one line near its top.
    design.detail = {QStringLiteral("QRBand2"),
                     30,
                     {
                         data("QRDBText1", catalogue::cd::Artista, 7, 7, 143, 18),
                         data("QRDBText2", catalogue::cd::Titulo, 155, 7, 143, 18),
                         data("QRDBText3", catalogue::cd::Aquisicao, 302, 7, 67, 18),
                         data("QRDBText4", catalogue::cd::Estilo, 377, 7, 77, 18),
                         data("QRDBText6", catalogue::cd::Numero, 467, 7, 31, 16),
                         data("QRDBText5", catalogue::cd::Retirada, 512, 7, 53, 18),
                     }};
    return design;
}

reporting::ReportDesign loans() {
    reporting::ReportDesign design;
    design.title = QStringLiteral("Relatório de Retiradas");
    design.pageHeader = {
        QStringLiteral("QRBand1"),
        65,
        {
            line("QRShape2", 8, 5, 649),
            label("QRLabel1", design.title, 8, 16, arialBold(17)),
            label("QRLabel6", QStringLiteral("Artista"), 8, 43, arialBold(11)),
            label("QRLabel2", QStringLiteral("Título"), 166, 43, arialBold(11)),
            label("QRLabel3", QStringLiteral("Retirada"), 320, 43, arialBold(11)),
            label("QRLabel4", QStringLiteral("Responsável"), 392, 43, arialBold(11)),
            label("QRLabel5", QStringLiteral("Telefone"), 504, 43, arialBold(11)),
            label("QRLabel7", QStringLiteral("Entrega"), 584, 43, arialBold(11)),
            line("QRShape1", 8, 56, 649),
        }};
    // Loan rows are taller, at 40 units, with the fields at top 8.
    design.detail = {QStringLiteral("QRBand2"),
                     40,
                     {
                         data("QRDBText1", catalogue::retirada::Artista, 0, 8, 161, 17),
                         data("QRDBText2", catalogue::retirada::Titulo, 168, 8, 145, 17),
                         data("QRDBText3", catalogue::retirada::Data_Retirada, 320, 8, 65, 17),
                         data("QRDBText4", catalogue::retirada::Responsavel, 392, 8, 105, 17),
                         data("QRDBText5", catalogue::retirada::Telefone, 504, 8, 65, 17),
                         data("QRDBText6", catalogue::retirada::Data_Entrega, 584, 8, 65, 17),
                     }};
    return design;
}

reporting::ReportDesign songs() {
    // The songs captions take the window-text colour of the application palette at the moment the
    // design is built, so a QGuiApplication has to exist then; the other listings print their
    // captions in black.
    const QColor text = QGuiApplication::palette().color(QPalette::WindowText);
    reporting::ReportDesign design;
    design.title = QStringLiteral("Relatório de Músicas");
    design.pageHeader = {
        QStringLiteral("QRBand1"),
        65,
        {
            line("QRShape2", 16, 5, 621),
            label("QRLabel1", design.title, 16, 8, sansBold(17), text),
            label("QRLabel2", QStringLiteral("Artista"), 16, 39, sansBold(11), text),
            label("QRLabel3", QStringLiteral("Título"), 216, 39, sansBold(11), text),
            label("QRLabel4", QStringLiteral("Música"), 392, 39, sansBold(11), text),
            line("QRShape1", 16, 54, 621),
        }};
    design.detail = {QStringLiteral("QRBand2"),
                     41,
                     {
                         data("QRDBText1", catalogue::musica::Artista, 16, 8, 193, 17),
                         data("QRDBText2", catalogue::musica::Titulo, 216, 8, 169, 17),
                         data("QRDBText3", catalogue::musica::Musica, 400, 8, 225, 17),
                     }};
    return design;
}

}  // namespace listingdesigns
