#include "prevform.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSettings>
#include <QStandardPaths>

#include "common/errorreport.h"
#include "platform/controls/accessiblenames.h"
#include "platform/files/atomicfile.h"
#include "platform/files/paths.h"
#include "platform/reporting/reportprinter.h"
#include "ui_prevform.h"

TPrevForm* PrevForm = nullptr;

TPrevForm::TPrevForm(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TPrevForm>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    ui->UpDown1->setBuddy(ui->Edit1);
    ui->UpDown1->setRange(0, 100);
    ui->UpDown1->setPosition(1);
    // The zoom box is changed by its arrows and the arrow keys only.
    if (auto* typed = ui->SpinEdit2->findChild<QLineEdit*>()) typed->setReadOnly(true);
    // Enter in the page box goes to the typed page; the window would otherwise take it for its
    // default button.
    ui->Edit1->installEventFilter(this);
    controls::nameControls(this);

    using common::guarded;
    connect(ui->SpinEdit2, &QSpinBox::valueChanged, this,
            guarded([this](int value) { SpinEdit2Change(value); }));
    connect(ui->UpDown1, &controls::UpDown::clicked, this, guarded([this] { UpDown1Click(); }));
    const std::pair<QAbstractButton*, void (TPrevForm::*)()> buttons[] = {
        {ui->BitBtn1, &TPrevForm::BitBtn1Click}, {ui->BitBtn2, &TPrevForm::BitBtn2Click},
        {ui->BitBtn3, &TPrevForm::BitBtn3Click}, {ui->BitBtn4, &TPrevForm::BitBtn4Click},
        {ui->BitBtn5, &TPrevForm::BitBtn5Click},
    };
    for (const auto& [button, handler] : buttons)
        connect(button, &QAbstractButton::clicked, this,
                guarded([this, handler = handler](bool) { (this->*handler)(); }));
}

TPrevForm::~TPrevForm() = default;

void TPrevForm::showPages(reporting::ReportPrinter& pages) {
    pages_ = &pages;
    ui->QRPreview1->setPrinter(&pages);
    setWindowState(windowState() | Qt::WindowMaximized);
    exec();
    ui->QRPreview1->setPrinter(nullptr);
    pages_ = nullptr;
}

void TPrevForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    common::runGuarded([this] { FormShow(); });
}

void TPrevForm::FormShow() {
    ui->QRPreview1->setZoom(100);
    ui->UpDown1->setRange(1, ui->QRPreview1->pageCount());
    // The preview shows page 1 of the new listing; the page box says so.
    ui->UpDown1->setPosition(1);
    ui->PaginasLabel->setText(QStringLiteral("de %1").arg(ui->QRPreview1->pageCount()));
    ui->SalvoLabel->clear();
    ui->SpinEdit2->setValue(100);
    ui->BitBtn1->setFocus();
}

void TPrevForm::SpinEdit2Change(int value) { ui->QRPreview1->setZoom(value); }

void TPrevForm::UpDown1Click() { ui->QRPreview1->setPageNumber(ui->UpDown1->position()); }

bool TPrevForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->Edit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            common::runGuarded([this] { goToTypedPage(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TPrevForm::goToTypedPage() {
    bool number = false;
    const int page = ui->Edit1->text().trimmed().toInt(&number);
    if (number && page >= 1 && page <= ui->QRPreview1->pageCount()) {
        ui->UpDown1->setPosition(page);
        ui->QRPreview1->setPageNumber(page);
    } else {
        // Not a page of this listing: the preview stays where it is, and so does the box.
        ui->UpDown1->setPosition(ui->QRPreview1->pageNumber());
    }
    ui->Edit1->selectAll();
}

void TPrevForm::BitBtn1Click() {
    if (pages_) pages_->print();
}

void TPrevForm::BitBtn2Click() { close(); }

void TPrevForm::showZoom(int zoom) { ui->SpinEdit2->setValue(std::clamp(zoom, 10, 300)); }

void TPrevForm::BitBtn3Click() {
    ui->QRPreview1->zoomToFit();
    showZoom(ui->QRPreview1->zoom());
}

void TPrevForm::BitBtn4Click() {
    ui->QRPreview1->zoomToWidth();
    showZoom(ui->QRPreview1->zoom());
}

namespace {

const char* const kPdfFolderKey = "relatorios/pasta";

// Where the save dialog starts: the folder a listing was saved in last, else the user's documents
// folder, else home. A listing is not part of the collection, so never the collection's folder.
QString pdfFolder() {
    const QString last = QSettings().value(QLatin1String(kPdfFolderKey)).toString();
    if (!last.isEmpty() && QFileInfo(last).isDir()) return last;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
    return QDir::homePath();
}

}  // namespace

void TPrevForm::BitBtn5Click() {
    if (!pages_) return;
    const QString name = pages_->title().isEmpty() ? windowTitle() : pages_->title();
    QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Salva o relatório em PDF"),
        QDir(pdfFolder()).filePath(name + QStringLiteral(".pdf")), QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty()) return;
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) path += QStringLiteral(".pdf");
    ui->SalvoLabel->clear();
    // Written whole under a temporary name, then named: a failure leaves no partial PDF.
    const QByteArray bytes = QFile::encodeName(path);
    files::AtomicFile pdf(bytes, QFileInfo(path).fileName());
    if (!pdf.open(QIODevice::WriteOnly)) throw reporting::PrintError(pdf.failure());
    pages_->writePdf(pdf, path);
    if (!pdf.commit()) throw reporting::PrintError(pdf.failure());
    QSettings().setValue(QLatin1String(kPdfFolderKey), QFileInfo(path).absolutePath());
    ui->SalvoLabel->setText(QStringLiteral("Salvo em ") + files::shownPath(bytes));
}
