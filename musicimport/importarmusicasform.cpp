#include "importarmusicasform.h"

#include <QElapsedTimer>
#include <QFileDialog>
#include <QPointer>

#include "common/dialogs.h"
#include "common/errorreport.h"
#include "musicimport/collectionimport.h"
#include "musicimport/proposalgrid.h"
#include "platform/audio/folderscan.h"
#include "ui_importarmusicasform.h"

namespace {

// How often the worker tells the window how far it got: often enough for the bar to move
// smoothly, rarely enough that thousands of small files do not flood the event loop.
constexpr qint64 kProgressEveryMs = 50;

std::atomic<int> threadsAlive{0};

// Counts the thread until its object is gone, which its end brings about.
void countThread(QThread* thread) {
    ++threadsAlive;
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    QObject::connect(thread, &QObject::destroyed, [] { --threadsAlive; });
}

QString filesRead(const audio::FolderContents& contents) {
    const qsizetype files = qsizetype(contents.tracks.size()) + qsizetype(contents.sheets.size());
    return QStringLiteral("%1 arquivo%2 de música").arg(files).arg(files == 1 ? "" : "s");
}

}  // namespace

TImportarMusicasForm::TImportarMusicasForm(QWidget* parent)
    : common::ChildForm(parent), ui(std::make_unique<Ui::TImportarMusicasForm>()) {
    ui->setupUi(this);
    proposalgrid::setUp(*ui->propostas);
    using common::guarded;
    connect(ui->Escolher, &QPushButton::clicked, this, guarded([this](bool) { EscolherClick(); }));
    connect(ui->Ler, &QPushButton::clicked, this, guarded([this](bool) { LerClick(); }));
    connect(ui->pasta, &QLineEdit::returnPressed, this, guarded([this] { LerClick(); }));
    connect(ui->Cancelar, &QPushButton::clicked, this, guarded([this](bool) { CancelarClick(); }));
    connect(ui->Importar, &QPushButton::clicked, this, guarded([this](bool) { ImportarClick(); }));
    connect(ui->Fechar, &QPushButton::clicked, this, guarded([this](bool) { closeWindow(); }));
    connect(ui->propostas, &QTableWidget::currentCellChanged, this,
            guarded([this](int, int, int, int) {
                proposalgrid::read(*ui->propostas, cds_);
                proposalgrid::showSongs(*ui->propostas, cds_, *ui->musicas);
            }));
    ui->Importar->setEnabled(false);
}

TImportarMusicasForm::~TImportarMusicasForm() { leaveReading(); }

void TImportarMusicasForm::FormShow() { ui->pasta->setFocus(); }

void TImportarMusicasForm::FormClose() {
    leaveReading();
    enableCommand();
}

void TImportarMusicasForm::EscolherClick() {
    const QString folder = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Pasta com os arquivos de música"), ui->pasta->text());
    if (folder.isEmpty()) return;
    ui->pasta->setText(QDir::toNativeSeparators(folder));
    readFolder(folder);
}

void TImportarMusicasForm::LerClick() {
    const QString folder = ui->pasta->text().trimmed();
    if (folder.isEmpty()) {
        Mensagem(QStringLiteral("Escolha a pasta com os arquivos de música."));
        ui->pasta->setFocus();
        return;
    }
    readFolder(folder);
}

void TImportarMusicasForm::readFolder(const QString& folder) {
    if (worker_) return;
    cds_.clear();
    proposalgrid::fill(*ui->propostas, cds_);
    ui->musicas->clear();
    ui->Importar->setEnabled(false);
    // The last reading's tip named files of another folder.
    ui->situacao->setToolTip(QString());
    ui->progresso->setRange(0, 0);
    ui->progresso->setValue(0);
    showReading(true);

    // The tags are read on a worker thread, so that the window answers and can be cancelled
    // while thousands of files are read. What it finds comes back through the event loop by way
    // of the thread's own object, which lives on this thread until the worker has ended: the
    // window may be gone by then, and it is asked for only here.
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    QPointer<TImportarMusicasForm> self(this);
    auto cancel = cancel_;
    QThread* worker = QThread::create([self, cancel, folder, hook = readHook_] {
        QThread* const own = QThread::currentThread();
        QElapsedTimer sinceTold;
        sinceTold.start();
        auto progress = [&](int done, int total) {
            if (hook) hook(done);
            if (done < total && sinceTold.elapsed() < kProgressEveryMs) return;
            sinceTold.restart();
            QMetaObject::invokeMethod(
                own,
                [self, own, done, total] {
                    if (self && self->worker_ == own) self->progressed(done, total);
                },
                Qt::QueuedConnection);
        };
        audio::FolderContents contents = audio::scanFolder(folder, progress, *cancel);
        QMetaObject::invokeMethod(
            own,
            [self, own, contents = std::move(contents)] {
                if (self && self->worker_ == own) self->finished(contents);
            },
            Qt::QueuedConnection);
    });
    countThread(worker);
    worker_ = worker;
    worker_->start();
}

void TImportarMusicasForm::progressed(int done, int total) {
    if (!worker_) return;
    ui->progresso->setRange(0, std::max(total, 1));
    ui->progresso->setValue(done);
}

void TImportarMusicasForm::finished(const audio::FolderContents& contents) {
    worker_ = nullptr;
    showReading(false);
    if (!contents.problem.isEmpty()) {
        ui->situacao->setText(contents.problem);
        Mensagem(contents.problem);
        return;
    }
    if (contents.cancelled) {
        ui->situacao->setText(QStringLiteral("Leitura cancelada; nada foi proposto."));
        return;
    }
    common::runGuarded([&] {
        musicimport::Proposal proposal = musicimport::proposeFromFolder(contents);
        musicimport::CollectionImport import(false);
        import.markExisting(proposal.cds);
        cds_ = std::move(proposal.cds);
        proposalgrid::fill(*ui->propostas, cds_);
        proposalgrid::showSongs(*ui->propostas, cds_, *ui->musicas);
        QString said = QStringLiteral("%1 CD%2 proposto%2, de %3")
                           .arg(cds_.size())
                           .arg(cds_.size() == 1 ? "" : "s")
                           .arg(filesRead(contents));
        const qsizetype unread = proposal.problems.size();
        const qsizetype skipped = proposal.skipped.size();
        if (unread > 0)
            said += unread == 1 ? QStringLiteral("; 1 não pôde ser lido")
                                : QStringLiteral("; %1 não puderam ser lidos").arg(unread);
        if (skipped > 0)
            said += skipped == 1
                        ? QStringLiteral("; 1 pasta ou arquivo ficou de fora")
                        : QStringLiteral("; %1 pastas ou arquivos ficaram de fora").arg(skipped);
        if (unread + skipped > 0) said += QStringLiteral(" (veja a dica)");
        said += QLatin1Char('.');
        ui->situacao->setText(said);
        // The tip names them, up to a screenful.
        ui->situacao->setToolTip(
            (proposal.problems + proposal.skipped).mid(0, 40).join(QLatin1Char('\n')));
        ui->Importar->setEnabled(!cds_.empty());
        if (!cds_.empty()) ui->propostas->setFocus();
    });
}

void TImportarMusicasForm::CancelarClick() {
    if (cancel_) cancel_->store(true);
}

void TImportarMusicasForm::ImportarClick() {
    if (worker_) return;
    proposalgrid::importChosen(*ui->propostas, cds_);
    proposalgrid::showSongs(*ui->propostas, cds_, *ui->musicas);
}

void TImportarMusicasForm::showReading(bool on) {
    ui->situacao->setVisible(!on);
    ui->progresso->setVisible(on);
    ui->Cancelar->setVisible(on);
    ui->Escolher->setEnabled(!on);
    ui->Ler->setEnabled(!on);
    ui->pasta->setReadOnly(on);
    if (on) ui->Cancelar->setFocus();
}

// Cancels a reading under way and leaves its worker to end on its own: a file that takes long to
// read (a drive that sleeps, a network folder that hangs) does not hold the window. What the
// worker finds is not wanted any more.
void TImportarMusicasForm::leaveReading() {
    if (cancel_) cancel_->store(true);
    if (!worker_) return;
    worker_ = nullptr;
    showReading(false);
}

int TImportarMusicasForm::threadsRunning() { return threadsAlive.load(); }
