#include "copiasform.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QUrl>
#include <optional>

#include "collection/collectionrestore.h"
#include "common/dialogs.h"
#include "common/errorreport.h"
#include "data/collectionbackup.h"
#include "platform/tables/tableerror.h"
#include "ui_copiasform.h"

namespace {

enum Column { Data, Artistas, CDs, Musicas, Emprestimos, Tamanho };

// The backup folder of the collection, as the user finds it.
QString backupFolder() {
    return QDir::current().absoluteFilePath(QString::fromLatin1(collectionbackup::kFolder));
}

// A failure of the restore in the user's words: what failed (`what`, when the error's own words
// do not say it), why, and that the collection is as it was.
tables::TableError restoreFailed(const QString& what, const tables::TableError& error) {
    const QString why =
        what.isEmpty() ? error.message() : what + QStringLiteral(": ") + error.message();
    return tables::TableError(why + QStringLiteral("; ") + collection::nothingRestored(),
                              error.detail(), error.sqliteCode(), error.sqliteText());
}

// The wait cursor, for as long as this lives: a backup or a restore of a large collection takes
// a while.
class Waiting {
  public:
    Waiting() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Waiting() { QApplication::restoreOverrideCursor(); }
    Waiting(const Waiting&) = delete;
    Waiting& operator=(const Waiting&) = delete;
};

}  // namespace

TCopiasForm::TCopiasForm(QWidget* parent)
    : common::ChildForm(parent), ui(std::make_unique<Ui::TCopiasForm>()) {
    ui->setupUi(this);
    const int widths[] = {136, 62, 52, 62, 82, 80};
    for (int column = Data; column <= Tamanho; ++column)
        ui->copias->setColumnWidth(column, widths[column]);
    using common::guarded;
    connect(ui->FazerCopia, &QPushButton::clicked, this,
            guarded([this](bool) { FazerCopiaClick(); }));
    connect(ui->Restaurar, &QPushButton::clicked, this,
            guarded([this](bool) { RestaurarClick(); }));
    connect(ui->AbrirPasta, &QPushButton::clicked, this,
            guarded([this](bool) { AbrirPastaClick(); }));
    connect(ui->copias, &QTableWidget::itemSelectionChanged, this,
            guarded([this] { selectionChanged(); }));
    // A double click on a backup, or Enter on it, restores it as "Restaurar" does (asking first).
    connect(ui->copias, &QTableWidget::cellDoubleClicked, this,
            guarded([this](int, int) { RestaurarClick(); }));
    ui->copias->installEventFilter(this);
    counting_.setSingleShot(true);
    counting_.setInterval(0);
    connect(&counting_, &QTimer::timeout, this,
            [this] { common::runGuarded([this] { countNext(); }); });
}

TCopiasForm::~TCopiasForm() = default;

void TCopiasForm::setFrameHooks(restoresteps::FrameHooks hooks) { hooks_ = std::move(hooks); }

void TCopiasForm::FormShow() {
    readBackups();
    ui->situacao->setText(QStringLiteral("Cópias em %1; as %2 mais novas são guardadas.")
                              .arg(backupFolder())
                              .arg(collectionbackup::kKept));
    ui->copias->setFocus();
}

void TCopiasForm::FormClose() { enableCommand(); }

void TCopiasForm::FazerCopiaClick() {
    const Waiting waiting;
    const QString made = collectionbackup::makeFromProgram();
    readBackups(QFileInfo(made).fileName());
    tell(collectionbackup::madeSentence(made));
}

void TCopiasForm::RestaurarClick() {
    const backuplist::Backup* chosen = chosenBackup();
    if (!chosen) return;
    // The list is read again on the way: what is needed of the chosen backup is kept here.
    const QString name = chosen->name, when = chosen->when, folder = chosen->path;
    const QString refusal = restoresteps::pendingChange();
    if (!refusal.isEmpty()) {
        Mensagem(refusal);
        return;
    }
    if (!Confirma(QStringLiteral("Restaurar a cópia de segurança de %1? Os registros de agora "
                                 "são guardados numa nova cópia de segurança e depois "
                                 "substituídos pelos dela.")
                      .arg(when)))
        return;
    const QString unusable =
        QStringLiteral("A cópia de segurança de %1 não pode ser usada").arg(when);
    const QString failed =
        QStringLiteral("A restauração da cópia de segurança de %1 falhou").arg(when);

    const Waiting waiting;

    // 1. The backup's four files, whole, before anything changes.
    std::vector<collection::TableFile> sources;
    try {
        sources = restoresteps::checkedBackup(folder);
    } catch (const tables::TableError& error) {
        throw restoreFailed(unusable, error);
    }

    // 2. The collection as it is, in a new backup; the chosen one is never pruned for it.
    QString previous;
    try {
        previous = collectionbackup::makeFromProgram(name);
    } catch (const tables::TableError& error) {
        throw restoreFailed({}, error);
    }
    readBackups(name);

    // 3. The program lets go of the four files: the other windows close by their close steps,
    // then every table object on the files.
    restoresteps::OtherWindows others(this);
    if (!others.close()) {
        others.reopen();
        return;
    }
    try {
        restoresteps::closeTables(hooks_);
    } catch (const tables::TableError& error) {
        restoresteps::openTables(hooks_);
        others.reopen();
        throw restoreFailed(failed, error);
    }

    // 4. The four files replaced in one transaction across them: all four restored, or all four
    // as they were.
    std::optional<tables::TableError> failure;
    try {
        restoresteps::replaceFiles(sources);
    } catch (const tables::TableError& error) {
        failure = error;
    }
    sources.clear();

    // 5. The program takes the files back; the windows open again on what they hold now.
    restoresteps::openTables(hooks_);
    common::runGuarded([] { restoresteps::buildMissingIndexes(); });
    others.reopen();
    if (hooks_.collectionReplaced) hooks_.collectionReplaced();
    readBackups(name);
    if (failure) throw restoreFailed(failed, *failure);

    // 6. What was restored, and where the collection as it was went.
    tell(QStringLiteral("Cópia de segurança de %1 restaurada; a coleção como estava foi copiada "
                        "em %2.")
             .arg(when, previous));
}

void TCopiasForm::AbrirPastaClick() {
    const QString folder = backupFolder();
    if (!QFileInfo(folder).isDir()) {
        Mensagem(QStringLiteral("A pasta %1 ainda não existe: nenhuma cópia de segurança foi "
                                "feita nesta coleção.")
                     .arg(folder));
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        Mensagem(QStringLiteral("A pasta %1 não pôde ser aberta: não há um programa que abra "
                                "pastas.")
                     .arg(folder));
}

void TCopiasForm::readBackups(const QString& chosen) {
    backups_ = backuplist::read();
    QTableWidget& list = *ui->copias;
    list.clearContents();
    list.setRowCount(int(backups_.size()));
    QSignalBlocker quiet(list.model());
    int selected = backups_.empty() ? -1 : 0;
    for (int row = 0; row < int(backups_.size()); ++row) {
        const backuplist::Backup& backup = backups_[size_t(row)];
        if (backup.name == chosen) selected = row;
        for (int column = Data; column <= Tamanho; ++column) {
            auto* item = new QTableWidgetItem;
            if (column != Data) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            item->setToolTip(backup.path);
            list.setItem(row, column, item);
        }
        list.item(row, Data)->setText(backup.when);
        list.item(row, Data)->setData(Qt::UserRole, backup.name);
        list.item(row, Tamanho)->setText(backuplist::shownSize(backup.bytes));
        showCounts(row);
    }
    quiet.unblock();
    list.viewport()->update();
    if (selected >= 0) list.selectRow(selected);
    selectionChanged();
    counting_.start();
}

void TCopiasForm::countNext() {
    for (int row = 0; row < int(backups_.size()); ++row) {
        backuplist::Backup& backup = backups_[size_t(row)];
        if (backup.counted) continue;
        backuplist::count(backup);
        showCounts(row);
        counting_.start();
        return;
    }
}

// The records of the backup on `row`: "…" until counted, "—" for a file that could not be read,
// whose problem the line's tool tip then says.
void TCopiasForm::showCounts(int row) {
    const backuplist::Backup& backup = backups_[size_t(row)];
    const std::pair<Column, catalogue::Name> columns[] = {
        {Artistas, catalogue::artista::table},
        {CDs, catalogue::cd::table},
        {Musicas, catalogue::musica::table},
        {Emprestimos, catalogue::retirada::table}};
    for (const auto& [column, table] : columns) {
        const std::optional<qint64> records = backup.recordsOf(table);
        ui->copias->item(row, column)
            ->setText(!backup.counted ? QStringLiteral("…")
                      : records       ? QString::number(*records)
                                      : QStringLiteral("—"));
    }
    if (!backup.problems.isEmpty())
        for (int column = Data; column <= Tamanho; ++column)
            ui->copias->item(row, column)->setToolTip(backup.problems.join(QLatin1Char('\n')));
}

const backuplist::Backup* TCopiasForm::chosenBackup() const {
    const QList<QTableWidgetSelectionRange> ranges = ui->copias->selectedRanges();
    if (ranges.isEmpty()) return nullptr;
    const int row = ranges.first().topRow();
    return row >= 0 && row < int(backups_.size()) ? &backups_[size_t(row)] : nullptr;
}

void TCopiasForm::selectionChanged() { ui->Restaurar->setEnabled(chosenBackup() != nullptr); }

void TCopiasForm::tell(const QString& sentence) {
    ui->situacao->setText(sentence);
    ui->situacao->setToolTip(sentence);
    if (hooks_.say) hooks_.say(sentence);
}

bool TCopiasForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->copias && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && ui->Restaurar->isEnabled()) {
            ui->Restaurar->click();
            return true;
        }
    }
    return common::ChildForm::eventFilter(watched, event);
}
