/*
 * Shows the loans that are late or due soon in a table, and builds a reminder for the selected
 * one. readLoans fills loans_ and the list from lateloans::lines, and records the day and the
 * loans file's generation. When the subwindow becomes active again, readLoansIfStale compares
 * those two values and reads the loans again if either changed. Row numbers in the list index
 * loans_ directly, so selectedLoan, selectionChanged and both buttons rely on the rows staying in
 * loans_ order.
 */
#include "atrasadosform.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QSignalBlocker>

#include "common/errorreport.h"
#include "common/today.h"
#include "data/datamodule.h"
#include "platform/tables/table.h"
#include "ui_atrasadosform.h"

namespace {

enum Column { Dias, Artista, Titulo, Responsavel, Telefone, Retirada };

QString shortDate(const QDate& date) { return date.toString(QStringLiteral("dd/MM/yyyy")); }

// Compared in readLoansIfStale: a different value means the loans file was written since the list
// was read.
std::uint64_t loansGeneration() { return DataModule1->Retirada->FileGeneration(); }

}  // namespace

TAtrasadosForm::TAtrasadosForm(QWidget* parent)
    : common::ChildForm(parent), ui(std::make_unique<Ui::TAtrasadosForm>()) {
    ui->setupUi(this);
    lembrarTip_ = ui->Lembrar->toolTip();
    // Pixel widths in Column order, Dias first.
    const int widths[] = {38, 100, 100, 95, 108, 72};
    for (int column = 0; column < int(std::size(widths)); ++column)
        ui->lista->setColumnWidth(column, widths[column]);
    using common::guarded;
    connect(ui->Lembrar, &QPushButton::clicked, this, guarded([this](bool) { LembrarClick(); }));
    connect(ui->Copiar, &QPushButton::clicked, this, guarded([this](bool) { CopiarClick(); }));
    connect(ui->lista, &QTableWidget::itemSelectionChanged, this,
            guarded([this] { selectionChanged(); }));
    // Enter on a line sends its reminder, as "Lembrar" does.
    ui->lista->installEventFilter(this);
}

TAtrasadosForm::~TAtrasadosForm() = default;

void TAtrasadosForm::FormShow() {
    readLoans();
    ui->lista->setFocus();
    // Back in front after a checkout or a return in another window, the list is read again.
    if (QMdiSubWindow* window = subWindow())
        connect(window, &QMdiSubWindow::windowStateChanged, this,
                common::guarded([this](Qt::WindowStates before, Qt::WindowStates now) {
                    // Only the change into the active state reads again; other state changes of a
                    // window that is already active leave the list as it is.
                    if (now.testFlag(Qt::WindowActive) && !before.testFlag(Qt::WindowActive))
                        readLoansIfStale();
                }));
}

void TAtrasadosForm::FormClose() { enableCommand(); }

void TAtrasadosForm::LembrarClick() {
    const lateloans::Loan* loan = selectedLoan();
    if (!loan) return;
    // reminderLink gives an invalid QUrl when the telephone gives no number, and then nothing is
    // opened.
    const QUrl link = lateloans::reminderLink(*loan, lateloans::reminderText(*loan));
    if (link.isValid()) QDesktopServices::openUrl(link);
}

void TAtrasadosForm::CopiarClick() {
    const lateloans::Loan* loan = selectedLoan();
    if (loan) QApplication::clipboard()->setText(lateloans::reminderText(*loan));
}

void TAtrasadosForm::readLoans() {
    // The day and the generation are recorded before the read, so a write made during the read
    // makes the next readLoansIfStale read again.
    readOn_ = common::today();
    generation_ = loansGeneration();
    loans_ = lateloans::lines(readOn_);
    QTableWidget& list = *ui->lista;
    list.clearContents();
    list.setRowCount(int(loans_.size()));
    int late = 0;
    // Thousands of cells are set before the list is first painted: the view is told once, at the
    // end, rather than of each cell as it comes.
    QSignalBlocker quiet(list.model());
    for (int row = 0; row < int(loans_.size()); ++row) {
        const lateloans::Loan& loan = loans_[size_t(row)];
        // Only a positive number of days counts as late; zero and negative are due within
        // kDaysAhead. For days 3, 1, 0, -2 and -7, late is 2 and due is 3.
        if (loan.days > 0) ++late;
        // The cells are in Column order, because the loop below indexes them by column.
        const QString cells[] = {
            QString::number(loan.days), loan.artist, loan.title, loan.person, loan.telephone,
            shortDate(loan.lent)};
        for (int column = Dias; column <= Retirada; ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            if (column == Dias) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            list.setItem(row, column, item);
        }
    }
    // Unblocking emits nothing, so a single viewport update repaints all the new cells.
    quiet.unblock();
    list.viewport()->update();
    const int due = int(loans_.size()) - late;
    if (loans_.empty())
        ui->situacao->setText(
            QStringLiteral("Nenhum empréstimo atrasado nem a vencer nos próximos %1 dias.")
                .arg(lateloans::kDaysAhead));
    else
        ui->situacao->setText(QStringLiteral("Atrasados: %1. A vencer nos próximos %2 dias: %3.")
                                  .arg(late)
                                  .arg(lateloans::kDaysAhead)
                                  .arg(due));
    if (!loans_.empty()) list.selectRow(0);
    // It is called directly so that the buttons and the tool tip match the list even when no
    // selection signal comes, as with an empty list.
    selectionChanged();
}

void TAtrasadosForm::readLoansIfStale() {
    if (loansGeneration() != generation_ || common::today() != readOn_) readLoans();
}

const lateloans::Loan* TAtrasadosForm::selectedLoan() const {
    const QList<QTableWidgetSelectionRange> ranges = ui->lista->selectedRanges();
    if (ranges.isEmpty()) return nullptr;
    const int row = ranges.first().topRow();
    // A row outside loans_ gives null rather than indexing past the end. With several ranges, only
    // the first range's top row counts.
    return row >= 0 && row < int(loans_.size()) ? &loans_[size_t(row)] : nullptr;
}

void TAtrasadosForm::selectionChanged() {
    const lateloans::Loan* loan = selectedLoan();
    // The tool tip says where the reminder goes, or why it cannot go: the list keeps showing
    // the telephone as it was typed.
    if (!loan) {
        ui->Lembrar->setEnabled(false);
        ui->Lembrar->setToolTip(lembrarTip_);
    } else if (const lateloans::Recipient to = lateloans::reminderRecipient(*loan);
               to.problem.isEmpty()) {
        ui->Lembrar->setEnabled(true);
        ui->Lembrar->setToolTip(
            QStringLiteral("Abre no WhatsApp uma mensagem de lembrete para %1").arg(to.shown) +
            (to.extension.isEmpty()
                 ? QString()
                 : QStringLiteral(" (o ramal %1 fica de fora)").arg(to.extension)));
    } else {
        ui->Lembrar->setEnabled(false);
        ui->Lembrar->setToolTip(to.problem);
    }
    // Copiar needs only a loan, since the reminder text does not depend on the telephone.
    ui->Copiar->setEnabled(loan != nullptr);
}

bool TAtrasadosForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->lista && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter clicks Lembrar only while it is enabled; otherwise the key goes on to the table's
        // own handling.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && ui->Lembrar->isEnabled()) {
            ui->Lembrar->click();
            return true;
        }
    }
    return common::ChildForm::eventFilter(watched, event);
}
