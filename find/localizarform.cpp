/*
 * Drives the "Localizar" window: each change of the text box runs the Finder and refills the list,
 * then a single-shot timer with no interval counts the rest of the total one part per turn of the
 * event loop, so keystrokes are handled between the parts. The Finder is made only when the window
 * is shown, and refresh does nothing before that. Enter or a double click opens the chosen line's
 * CD through the callback the frame set.
 */
#include "localizarform.h"

#include <QKeyEvent>
#include <QMdiSubWindow>

#include "common/dialogs.h"
#include "common/errorreport.h"
#include "ui_localizarform.h"

namespace {

// The order of the list's columns, which is also the order of a line's cells in showFound.
enum Column { kArtista, kTitulo, kNumero, kRetirada, kMusica };

bool isEnter(const QKeyEvent* key) {
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

}  // namespace

TLocalizarForm::TLocalizarForm(QWidget* parent)
    : common::ChildForm(parent), ui(std::make_unique<Ui::TLocalizarForm>()) {
    ui->setupUi(this);
    QTableWidget* list = ui->resultados;
    int column = 0;
    // Only the first four columns get a width here; the song column is left as it is.
    for (int width : {130, 130, 40, 50}) list->setColumnWidth(column++, width);
    using common::guarded;
    connect(ui->texto, &QLineEdit::textChanged, this,
            guarded([this](const QString&) { refresh(); }));
    connect(list, &QTableWidget::cellDoubleClicked, this,
            guarded([this](int row, int) { openLine(row); }));
    // The count of a common text goes on in parts between the keystrokes.
    counter_.setSingleShot(true);
    counter_.setInterval(0);
    connect(&counter_, &QTimer::timeout, this,
            [this] { common::runGuarded([this] { countStep(); }); });
    ui->texto->installEventFilter(this);
    list->installEventFilter(this);
}

TLocalizarForm::~TLocalizarForm() = default;

void TLocalizarForm::setOpenCd(std::function<void(tables::Table::Bookmark)> open) {
    openCd_ = std::move(open);
}

void TLocalizarForm::FormShow() {
    finder_ = std::make_unique<localizar::Finder>();
    // Coming back to the window after a change saved elsewhere shows the list as it now is.
    if (QMdiSubWindow* sub = subWindow())
        connect(sub, &QMdiSubWindow::aboutToActivate, this,
                common::guarded([this] { refreshIfStale(); }));
    ui->texto->setFocus();
    refresh();
}

void TLocalizarForm::FormClose() { enableCommand(); }

bool TLocalizarForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return common::ChildForm::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    QTableWidget* list = ui->resultados;
    if (isEnter(key) && (watched == ui->texto || watched == list)) {
        // Enter in the box or the list opens the list's current row, which is -1 and ignored by
        // openLine when none is current; returning true keeps the key from the control.
        common::runGuarded([&] { openLine(list->currentRow()); });
        return true;
    }
    if (watched == ui->texto && key->key() == Qt::Key_Down && list->rowCount() > 0) {
        list->setFocus();
        // Down from the box selects the first row when none is current; with an empty list the key
        // goes on to the box.
        if (list->currentRow() < 0) list->setCurrentCell(0, 0);
        return true;
    }
    return common::ChildForm::eventFilter(watched, event);
}

void TLocalizarForm::refresh() {
    if (!finder_) return;  // not shown yet
    // Stopping the timer first keeps a count step of the previous text from running after the new
    // find.
    counter_.stop();
    const localizar::Found found = finder_->find(ui->texto->text());
    showFound(found);
    if (found.counting) counter_.start();
}

void TLocalizarForm::refreshIfStale() {
    if (finder_ && finder_->stale()) refresh();
}

void TLocalizarForm::showFound(const localizar::Found& found) {
    lines_ = found.lines;
    QTableWidget* list = ui->resultados;
    // Clearing the rows first deletes every old item, so no cell of the previous text survives.
    list->setRowCount(0);
    list->setRowCount(int(lines_.size()));
    for (int row = 0; row < int(lines_.size()); ++row) {
        const localizar::Line& line = lines_[size_t(row)];
        const QString cells[] = {line.artista, line.titulo, line.numero, line.retirada,
                                 line.musica};
        for (int column = kArtista; column <= kMusica; ++column)
            list->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
    if (!lines_.empty()) list->setCurrentCell(0, 0);

    showCount(found.total, found.counting);
}

void TLocalizarForm::countStep() {
    const bool more = finder_->countMore();
    showCount(finder_->total(), more);
    // The chain of steps ends when countMore returns false.
    if (more) counter_.start();
}

void TLocalizarForm::showCount(int total, bool counting) {
    const int shown = int(lines_.size());
    QString count;
    // The order of the cases matters: a text too short says so though find returned no lines, and
    // a running count comes before the totals; 350 matches with 200 lines shown read "mostrando os
    // primeiros 200 de 350".
    if (ui->texto->text().trimmed().size() < localizar::Finder::kShortest)
        count = QStringLiteral("digite ao menos dois caracteres");
    else if (counting)
        count = QStringLiteral("mostrando os primeiros %1, contando...").arg(shown);
    else if (total == 0)
        count = QStringLiteral("nenhum CD encontrado");
    else if (total == 1)
        count = QStringLiteral("1 encontrado");
    else if (total > shown)
        count = QStringLiteral("mostrando os primeiros %1 de %2").arg(shown).arg(total);
    else
        count = QStringLiteral("%1 encontrados").arg(total);
    ui->contagem->setText(count);
}

void TLocalizarForm::openLine(int row) {
    if (row < 0 || row >= int(lines_.size())) return;
    const localizar::Line& line = lines_[size_t(row)];
    // A song whose CD was not found has no bookmark, so the user is told instead.
    if (!line.cd)
        Mensagem(QStringLiteral("O CD desta música não está cadastrado."));
    else if (openCd_)
        openCd_(*line.cd);
}
