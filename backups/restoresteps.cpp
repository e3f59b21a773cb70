/*
 * Carries out the restore steps against the data module's four table objects and the frame's MDI
 * area. `pendingChange` and `checkedBackup` only read and decide. The backup window then calls, in
 * order: `OtherWindows::close`, `closeTables`, `replaceFiles`, `openTables`, `buildMissingIndexes`
 * and `OtherWindows::reopen`. `moduleTables` gives the single list that `pendingChange`,
 * `closeTables` and `openTables` walk, so all three meet the tables in the same order. Faults from
 * opening a set of files are gathered and raised as one `TableError` whose message joins theirs.
 */
#include "restoresteps.h"

#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "collection/collectionrestore.h"
#include "common/childform.h"
#include "common/errorreport.h"
#include "data/datamodule.h"
#include "platform/tables/sharedfile.h"
#include "platform/tables/tableerror.h"
#include "platform/tables/tablefile.h"

namespace restoresteps {

namespace {

// A fixed order of the four tables, shared by every step here that walks them; `pendingChange`
// names the first one it finds being changed in this order.
std::vector<tables::Table*> moduleTables() {
    return {DataModule1->Artista, DataModule1->CD, DataModule1->Retirada, DataModule1->Musica};
}

// The faults, one after another, as one message.
QString joined(const std::vector<tables::TableError>& faults) {
    // Each fault's detail goes out through `writeDetail`, while only its message enters the joined
    // text: faults "A" and "B" give "A; B".
    QStringList messages;
    for (const tables::TableError& fault : faults) {
        tables::writeDetail(fault);
        messages << fault.message();
    }
    return messages.join(QStringLiteral("; "));
}

}  // namespace

QString pendingChange() {
    // Text typed into a bound control reaches its field when the focus leaves the control, which
    // moving to another window need not do: it is written now, as a post would write it first.
    for (tables::DataSource* source : {DataModule1->ArtistaSource, DataModule1->CDSource,
                                       DataModule1->RetiradaSource, DataModule1->MusicaSource})
        source->updateRecord();
    // This runs after every source's `updateRecord`, so text typed but not yet left already counts
    // as a modification here.
    for (tables::Table* table : moduleTables()) {
        const tables::TableState state = table->State();
        if ((state == tables::TableState::Edit || state == tables::TableState::Insert) &&
            table->Modified())
            return QStringLiteral(
                       "Um registro de %1 está sendo alterado: grave-o ou cancele-o "
                       "antes de restaurar uma cópia de segurança.")
                .arg(table->objectName());
    }
    // The empty string is the "no refusal" answer; the caller tests it with `isEmpty`.
    return {};
}

// Filled by `openCollection` with the backup's files held for reading; on success the caller keeps
// them open until `replaceFiles` has used them.
std::vector<collection::TableFile> checkedBackup(const QString& folder) {
    std::vector<collection::TableFile> sources;
    const std::vector<tables::TableError> faults =
        collection::openCollection(collection::Use::Read, sources, QFile::encodeName(folder));
    // An opening fault stops here, so `backupProblems` is only ever asked about a set that opened
    // without fault.
    if (!faults.empty()) throw tables::TableError(joined(faults));
    const QStringList problems = collection::backupProblems(sources);
    if (!problems.isEmpty()) throw tables::TableError(problems.join(QStringLiteral("; ")));
    // The files stay held by the returned values; nothing of the live collection has been touched
    // yet.
    return sources;
}

bool OtherWindows::close() {
    QMdiSubWindow* own = self_->subWindow();
    // `StackingOrder` lists back to front, so `closed_` records the windows in that order and
    // `reopen` restores them in it.
    for (QMdiSubWindow* window : own->mdiArea()->subWindowList(QMdiArea::StackingOrder)) {
        if (window == own) continue;
        const auto* form = qobject_cast<const common::ChildForm*>(common::formOf(window));
        // The command, geometry and state are taken before `close`, because the window may be gone
        // afterwards.
        const Closed closed{form ? form->commandItem() : nullptr, window->geometry(),
                            window->windowState()};
        // If the close itself already deleted the window, the `QPointer` is null by now and the
        // `delete` below does nothing.
        QPointer<QMdiSubWindow> closing = window;
        // The windows closed before this one stay in `closed_`, so the caller's `reopen` brings
        // them back.
        if (!window->close()) return false;
        closed_.push_back(closed);
        // Gone now rather than when the loop next runs, and every table object it held with it.
        delete closing.data();
    }
    return true;
}

void OtherWindows::reopen() {
    QMdiSubWindow* own = self_->subWindow();
    QMdiArea* area = own->mdiArea();
    for (const Closed& closed : closed_) {
        // A window with no command, or whose command is disabled now, cannot be reopened and is
        // skipped.
        if (!closed.item || !closed.item->isEnabled()) continue;
        closed.item->trigger();
        // The triggered command opened a new window; it is found by its command item, then
        // minimised or moved to its old rectangle.
        for (QMdiSubWindow* window : area->subWindowList()) {
            const auto* form = qobject_cast<const common::ChildForm*>(common::formOf(window));
            if (!form || form->commandItem() != closed.item) continue;
            if (closed.state.testFlag(Qt::WindowMinimized)) {
                window->showMinimized();
            } else {
                window->setGeometry(closed.geometry);
            }
        }
    }
    // Emptied so that a second `reopen` does nothing.
    closed_.clear();
    // The backup window is made active again after the others have opened on top.
    area->setActiveSubWindow(own);
}

void closeTables(const FrameHooks& hooks) {
    // What was posted is written before any table closes, so closing loses none of it.
    tables::commitAll();
    // The frame's own tables are closed before the data module's four.
    if (hooks.closeOwnTables) hooks.closeOwnTables();
    for (tables::Table* table : moduleTables()) {
        // Reopened in the files' own order: the windows choose their indexes as they open, and
        // the restored files may lack one until it is rebuilt.
        if (table->Active()) table->SetIndexName(QString());
        table->Close();
    }
}

void openTables(const FrameHooks& hooks) {
    // Each `Open` is guarded by itself, so one table failing to open does not keep the others or
    // the frame's tables closed.
    for (tables::Table* table : moduleTables()) common::runGuarded([table] { table->Open(); });
    if (hooks.openOwnTables) hooks.openOwnTables();
}

void buildMissingIndexes() {
    for (const catalogue::IndexEntry& index : catalogue::indexEntries()) {
        const tables::Table* table = DataModule1->table(index.table);
        // Only active tables are checked, so a table that failed to reopen is skipped rather than
        // indexed.
        if (table->Active() && !table->IndexPresent(index.name)) DataModule1->addIndex(index);
    }
    for (const catalogue::SearchEntry& search : catalogue::searchEntries())
        if (DataModule1->table(search.table)->Active() && !DataModule1->searchPresent(search))
            DataModule1->addSearch(search);
}

void replaceFiles(const std::vector<collection::TableFile>& sources) {
    std::vector<collection::TableFile> present;
    const std::vector<tables::TableError> faults =
        collection::openCollection(collection::Use::Write, present);
    if (!faults.empty()) throw tables::TableError(joined(faults));
    std::vector<QByteArray> targets;
    // The targets follow the order in which `openCollection` filled `present`, beside `sources`,
    // filled by the same call for the backup.
    for (const collection::TableFile& file : present) targets.push_back(file.path);
    collection::restoreCollection(sources, targets);
}

}  // namespace restoresteps
