/*
 * Runs the window that reads a CD into the collection. A click starts a worker thread that reads
 * the default drive, and its result comes back to the window's thread through the event loop. A
 * disc with CD-Text is proposed at once; any other disc has its id and table of contents sent to a
 * MusicBrainz lookup, whose releases fill a list where choosing a row proposes that release. The
 * single proposal is shown in the shared proposal grid, marked against the collection, and
 * Importar imports it. The window counts as busy while worker_ is set or the lookup is still
 * running.
 */
#include "lercdform.h"

#include <QPointer>
#include <atomic>

#include "common/dialogs.h"
#include "common/errorreport.h"
#include "musicimport/collectionimport.h"
#include "musicimport/proposalgrid.h"
#include "ui_lercdform.h"

namespace {

// Counts the worker threads created and not yet destroyed, across every window. It goes up before
// each start and down when the finished thread object is deleted, so a reading left running by a
// closed window still counts.
std::atomic<int> threadsAlive{0};

// A release as the list shows it, each of its texts cut to the width of the field it would fill
// (an answer may carry any length).
QString releaseLine(const disc::Release& release) {
    using musicimport::fieldText;
    QStringList about;
    if (!release.date.isEmpty()) about << fieldText(release.date, 10);
    if (!release.country.isEmpty()) about << fieldText(release.country, 2);
    // The plural follows the count: one track gives "1 faixa", twelve give "12 faixas".
    about << QStringLiteral("%1 faixa%2")
                 .arg(release.tracks.size())
                 .arg(release.tracks.size() == 1 ? "" : "s");
    return QStringLiteral("%1 - %2 (%3)")
        .arg(fieldText(release.artist, musicimport::kNameWidth),
             fieldText(release.title, musicimport::kNameWidth), about.join(QStringLiteral(", ")));
}

}  // namespace

TLerCDForm::TLerCDForm(QWidget* parent)
    : common::ChildForm(parent),
      ui(std::make_unique<Ui::TLerCDForm>()),
      lookup_(new disc::MusicBrainzLookup(this)) {
    ui->setupUi(this);
    proposalgrid::setUp(*ui->propostas);
    using common::guarded;
    connect(ui->LerDisco, &QPushButton::clicked, this, guarded([this](bool) { LerDiscoClick(); }));
    connect(ui->Importar, &QPushButton::clicked, this, guarded([this](bool) { ImportarClick(); }));
    connect(ui->Fechar, &QPushButton::clicked, this, guarded([this](bool) { closeWindow(); }));
    connect(ui->lancamentos, &QListWidget::currentRowChanged, this,
            guarded([this](int row) { releaseChosen(row); }));
    connect(ui->propostas, &QTableWidget::currentCellChanged, this,
            guarded([this](int, int, int, int) {
                // The grid's edits are copied back into cds_ before the songs of the newly current
                // row are listed.
                proposalgrid::read(*ui->propostas, cds_);
                proposalgrid::showSongs(*ui->propostas, cds_, *ui->musicas);
            }));
    connect(
        lookup_, &disc::MusicBrainzLookup::found, this,
        guarded([this](const std::vector<disc::Release>& releases) { releasesFound(releases); }));
    connect(lookup_, &disc::MusicBrainzLookup::failed, this,
            guarded([this](const QString& sentence) { lookupFailed(sentence); }));
    // Nothing can be imported or chosen until a disc has been read and a CD proposed.
    ui->Importar->setEnabled(false);
    ui->lancamentos->setEnabled(false);
}

TLerCDForm::~TLerCDForm() = default;

// LerDiscoClick and ImportarClick do nothing while this is true.
bool TLerCDForm::busy() const { return worker_ != nullptr || lookup_->busy(); }

void TLerCDForm::FormShow() { ui->LerDisco->setFocus(); }

void TLerCDForm::FormClose() {
    // A reading under way is left to end on its own (a drive may not answer for a long time);
    // what it reads is not wanted any more.
    worker_ = nullptr;
    lookup_->abort();
    enableCommand();
}

void TLerCDForm::LerDiscoClick() {
    // A second click during a reading or lookup is ignored.
    if (busy()) return;
    // Everything from the previous disc is cleared, and the grid is refilled from the now empty
    // cds_. A reading that fails therefore leaves nothing to import.
    releases_.clear();
    cds_.clear();
    ui->lancamentos->clear();
    ui->lancamentos->setEnabled(false);
    proposalgrid::fill(*ui->propostas, cds_);
    ui->musicas->clear();
    ui->Importar->setEnabled(false);
    tell(QStringLiteral("Lendo o disco..."), false);
    setBusy(true);
    // What the worker reads comes back through the event loop by way of the thread's own
    // object, which lives on this thread until the worker has ended: the window may be gone by
    // then, and it is asked for only here.
    QPointer<TLerCDForm> self(this);
    const QString device = disc::defaultDevice();
    QThread* worker = QThread::create([self, device] {
        QThread* const own = QThread::currentThread();
        disc::DiscReading reading = disc::readDisc(device);
        QMetaObject::invokeMethod(
            own,
            [self, own, reading = std::move(reading)] {
                // The result is used only if the window still exists and this thread is still its
                // current worker. After FormClose cleared worker_, or after a newer reading
                // replaced it, the result is dropped.
                if (self && self->worker_ == own) self->discRead(reading);
            },
            Qt::QueuedConnection);
    });
    // The count goes up before the thread starts, so threadsRunning never misses a running
    // reading.
    ++threadsAlive;
    // The thread deletes itself once finished; its destroyed signal then lowers the count.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    connect(worker, &QObject::destroyed, [] { --threadsAlive; });
    // worker_ identifies this reading for the check made when its result arrives.
    worker_ = worker;
    worker_->start();
}

int TLerCDForm::threadsRunning() { return threadsAlive.load(); }

void TLerCDForm::discRead(const disc::DiscReading& reading) {
    // worker_ is cleared first so that busy() can turn false. A failed reading ends here, with its
    // message also shown in a box.
    worker_ = nullptr;
    if (reading.problem != disc::DiscProblem::None) {
        setBusy(false);
        tell(reading.message, true);
        return;
    }
    disc_ = reading.contents;
    // With CD-Text the work is over. Without it the window stays busy until releasesFound or
    // lookupFailed calls setBusy(false).
    if (disc_.hasCdText) {
        setBusy(false);
        tell(QStringLiteral("O disco tem %1 faixa%2 e traz seus nomes (CD-Text).")
                 .arg(disc_.tracks.size())
                 .arg(disc_.tracks.size() == 1 ? "" : "s"),
             false);
        propose(musicimport::proposeFromDisc(disc_));
        return;
    }
    tell(QStringLiteral("O disco tem %1 faixa%2 sem nomes; procurando no MusicBrainz...")
             .arg(disc_.tracks.size())
             .arg(disc_.tracks.size() == 1 ? "" : "s"),
         false);
    lookup_->lookUp(disc_.discId, disc_.toc);
}

void TLerCDForm::releasesFound(const std::vector<disc::Release>& releases) {
    setBusy(false);
    releases_ = releases;
    if (releases_.empty()) {
        tell(QStringLiteral("O MusicBrainz não conhece este disco; nada foi proposto."), true);
        return;
    }
    // One release gives the short sentence; three give "conhece 3 lançamentos deste disco; escolha
    // o seu".
    tell(releases_.size() == 1
             ? QStringLiteral("O MusicBrainz conhece este disco.")
             : QStringLiteral("O MusicBrainz conhece %1 lançamentos deste disco; escolha o seu.")
                   .arg(releases_.size()),
         false);
    for (const disc::Release& release : releases_) ui->lancamentos->addItem(releaseLine(release));
    ui->lancamentos->setEnabled(true);
    // Moving from no row (the list was cleared) to row 0 emits currentRowChanged, so the first
    // release is proposed at once.
    ui->lancamentos->setCurrentRow(0);
    // Focus goes to the list only when there is a choice to make.
    if (releases_.size() > 1) ui->lancamentos->setFocus();
}

void TLerCDForm::lookupFailed(const QString& sentence) {
    setBusy(false);
    tell(sentence, true);
}

void TLerCDForm::releaseChosen(int row) {
    // A row of -1 arrives when the list is cleared or emptied.
    if (row < 0 || row >= int(releases_.size())) return;
    propose(musicimport::proposeFromRelease(releases_[size_t(row)], disc_));
}

void TLerCDForm::propose(const musicimport::CdProposal& cd) {
    // Any earlier proposal is replaced; this window holds one CD at a time.
    cds_ = {cd};
    musicimport::CollectionImport import(false);
    import.markExisting(cds_);
    proposalgrid::fill(*ui->propostas, cds_);
    proposalgrid::showSongs(*ui->propostas, cds_, *ui->musicas);
    ui->Importar->setEnabled(true);
}

void TLerCDForm::ImportarClick() {
    // Both a running reading and an empty proposal stop the import.
    if (busy() || cds_.empty()) return;
    proposalgrid::importChosen(*ui->propostas, cds_);
    // importChosen refills the grid, so the song list is rebuilt for the current row.
    proposalgrid::showSongs(*ui->propostas, cds_, *ui->musicas);
}

// The sentence in the window's status line; a problem is also said in a box, once.
void TLerCDForm::tell(const QString& sentence, bool box) {
    ui->situacao->setText(sentence);
    if (box) Mensagem(sentence);
}

void TLerCDForm::setBusy(bool on) {
    ui->LerDisco->setEnabled(!on);
    // When idle, focus returns to the read button, ready for the next disc.
    if (!on) ui->LerDisco->setFocus();
}
