/*
 * Builds and runs the table where proposed CDs are reviewed before import. setUp fixes the eight
 * columns and key handling once; fill writes one row per CdProposal; read copies ticks and edited
 * texts back into the same vector by row. importChosen checks each ticked CD, runs the import,
 * then refills the grid. Grid rows and the cds vector share their order, and read, showSongs and
 * importChosen all index cds by row. A space-bar filter and an itemChanged handler keep each tick
 * and its accessible text in step.
 */
#include "proposalgrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QSignalBlocker>
#include <QTableWidget>

#include "collectionimport.h"
#include "common/dialogs.h"
#include "platform/tables/table.h"
#include "platform/tables/tableerror.h"

namespace proposalgrid {

namespace {

// Every cell is selectable and enabled. Only the texts the user may correct are made editable, so
// the song count and the situation stay read only.
QTableWidgetItem* cell(const QString& text, bool editable) {
    auto* item = new QTableWidgetItem(text);
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (editable) flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    return item;
}

// The space bar ticks or unticks the current line's CD, wherever the cursor is on the line (any
// other key starts correcting the cell).
class SpaceTicks : public QObject {
  public:
    explicit SpaceTicks(QTableWidget* grid) : QObject(grid), grid_(grid) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        // While a cell is corrected its editor has the keys, not the grid.
        if (watched == grid_ && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Only a plain space ticks; with a modifier the key goes on to the grid.
            if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
                if (QTableWidgetItem* tick = grid_->item(grid_->currentRow(), Importar))
                    tick->setCheckState(tick->checkState() == Qt::Checked ? Qt::Unchecked
                                                                          : Qt::Checked);
                // The space is consumed even with no current row (the item is then null), so it
                // never starts editing a cell.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QTableWidget* grid_;
};

QString tickText(Qt::CheckState state) {
    return state == Qt::Checked ? QStringLiteral("importar") : QStringLiteral("não importar");
}

// Returns empty when the cell has no item.
QString text(const QTableWidget& grid, int row, Column column) {
    const QTableWidgetItem* item = grid.item(row, column);
    return item ? item->text() : QString();
}

}  // namespace

void setUp(QTableWidget& grid) {
    grid.setColumnCount(8);
    grid.setHorizontalHeaderLabels({QStringLiteral("Importar"), QStringLiteral("Artista"),
                                    QStringLiteral("Título"), QStringLiteral("Estilo"),
                                    QStringLiteral("No."), QStringLiteral("Aquisição"),
                                    QStringLiteral("Músicas"), QStringLiteral("Situação")});
    // There are seven widths for the first seven columns. The eighth, Situação, gets none and
    // stretches.
    const int widths[] = {54, 104, 104, 60, 30, 62, 50};
    for (int column = 0; column < int(std::size(widths)); ++column)
        grid.setColumnWidth(column, widths[column]);
    // The situation takes the rest of the width, on one line; its whole text is its tool tip.
    grid.horizontalHeader()->setStretchLastSection(true);
    grid.setWordWrap(false);
    grid.setSelectionBehavior(QAbstractItemView::SelectRows);
    grid.setSelectionMode(QAbstractItemView::SingleSelection);
    // Because any key starts editing, the space-bar filter must see the key before the grid does.
    grid.setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::AnyKeyPressed);
    grid.verticalHeader()->setVisible(false);
    // The filter is parented to the grid, so it is deleted with the grid.
    grid.installEventFilter(new SpaceTicks(&grid));
    // A screen reader says what the tick means.
    QObject::connect(&grid, &QTableWidget::itemChanged, &grid, [](QTableWidgetItem* item) {
        // Setting the data emits itemChanged again. The inequality test makes that second call do
        // nothing, which stops the loop.
        if (item->column() == Importar &&
            item->data(Qt::AccessibleTextRole).toString() != tickText(item->checkState()))
            item->setData(Qt::AccessibleTextRole, tickText(item->checkState()));
    });
}

QString situation(const musicimport::CdProposal& cd) {
    using E = musicimport::CdProposal::Existing;
    QString said;
    switch (cd.existing) {
        case E::No:
            said = QStringLiteral("novo");
            break;
        case E::WithoutSongs:
            said = QStringLiteral("já está na coleção, sem músicas: recebe estas");
            break;
        case E::WithSongs:
            said = QStringLiteral("já está na coleção com músicas");
            break;
        case E::LacksSongs:
            // Three lacking songs give "já está na coleção sem 3 destas músicas: recebe-as".
            said = cd.lacking.size() == 1
                       ? QStringLiteral("já está na coleção sem 1 destas músicas: recebe-a")
                       : QStringLiteral("já está na coleção sem %1 destas músicas: recebe-as")
                             .arg(cd.lacking.size());
            break;
        case E::EarlierInList:
            said = QStringLiteral("repetido na lista");
            break;
    }
    if (!cd.unreadable.isEmpty()) {
        said += cd.unreadable.size() == 1
                    ? QStringLiteral("; incompleto: %1 não pôde ser lido")
                    : QStringLiteral("; incompleto: %1 não puderam ser lidos");
        // No %1 remains in the earlier part (the LacksSongs count is already substituted), so arg
        // fills in only the file names, as in "novo; incompleto: 03.flac não pôde ser lido".
        said = said.arg(cd.unreadable.join(QStringLiteral(", ")));
    }
    // Notes come last, each after its own "; ".
    if (!cd.notes.isEmpty()) said += QStringLiteral("; ") + cd.notes.join(QStringLiteral("; "));
    return said;
}

void fill(QTableWidget& grid, const std::vector<musicimport::CdProposal>& cds) {
    // The window does not hear of the cells as they are set: one that reads the grid back when
    // its current cell changes would read it half filled.
    QSignalBlocker still(&grid);
    grid.clearContents();
    // clearContents keeps the headers; the row count then matches cds exactly, which read and
    // showSongs rely on.
    grid.setRowCount(int(cds.size()));
    // The view is told of the cells once, at the end, rather than of each as it comes.
    QSignalBlocker quiet(grid.model());
    for (int row = 0; row < int(cds.size()); ++row) {
        const musicimport::CdProposal& cd = cds[size_t(row)];
        // The tick cell has no text and cannot be edited, only checked.
        auto* tick = cell(QString(), false);
        tick->setFlags(tick->flags() | Qt::ItemIsUserCheckable);
        tick->setCheckState(cd.chosen ? Qt::Checked : Qt::Unchecked);
        // The accessible text is set here because the itemChanged handler does not run while
        // signals are blocked.
        tick->setData(Qt::AccessibleTextRole,
                      cd.chosen ? QStringLiteral("importar") : QStringLiteral("não importar"));
        grid.setItem(row, Importar, tick);
        grid.setItem(row, Artista, cell(cd.artist, true));
        grid.setItem(row, Titulo, cell(cd.title, true));
        grid.setItem(row, Estilo, cell(cd.style, true));
        grid.setItem(row, Numero, cell(cd.number, true));
        grid.setItem(row, Aquisicao, cell(cd.acquisition, true));
        grid.setItem(row, Musicas, cell(QString::number(cd.songs.size()), false));
        auto* said = cell(situation(cd), false);
        // The tool tip repeats the whole situation and adds where the CD came from on a line of
        // its own.
        QString tip = situation(cd) + QStringLiteral("\n") + cd.origin;
        if (cd.existing == musicimport::CdProposal::Existing::LacksSongs)
            tip += QStringLiteral("\nRecebe, depois das que tem: ") +
                   cd.lacking.join(QStringLiteral(", "));
        if (!cd.unreadable.isEmpty())
            tip +=
                QStringLiteral("\nMarcado, é importado sem os arquivos que não puderam ser lidos.");
        said->setToolTip(tip);
        grid.setItem(row, Situacao, said);
    }
    // The model is unblocked first, and then a single viewport update repaints every row at once.
    quiet.unblock();
    grid.viewport()->update();
    // The grid's own blocker is still in force, so moving to row 0 does not call the window back.
    // Callers show the songs themselves afterwards.
    if (!cds.empty()) grid.setCurrentCell(0, Artista);
}

void read(const QTableWidget& grid, std::vector<musicimport::CdProposal>& cds) {
    // Stops at the shorter of grid and vector, so a mismatch never indexes past either.
    for (int row = 0; row < grid.rowCount() && row < int(cds.size()); ++row) {
        musicimport::CdProposal& cd = cds[size_t(row)];
        const QTableWidgetItem* tick = grid.item(row, Importar);
        // A row without a tick cell counts as not chosen.
        cd.chosen = tick && tick->checkState() == Qt::Checked;
        cd.artist = text(grid, row, Artista).trimmed();
        cd.title = text(grid, row, Titulo).trimmed();
        cd.style = text(grid, row, Estilo).trimmed();
        cd.number = text(grid, row, Numero).trimmed();
        cd.acquisition = text(grid, row, Aquisicao).trimmed();
    }
}

void showSongs(const QTableWidget& grid, const std::vector<musicimport::CdProposal>& cds,
               QListWidget& songs) {
    songs.clear();
    const int row = grid.currentRow();
    // With no current row, the song list is left empty.
    if (row < 0 || row >= int(cds.size())) return;
    int number = 0;
    for (const QString& song : cds[size_t(row)].songs)
        songs.addItem(QStringLiteral("%1. %2").arg(++number).arg(song));
}

bool importChosen(QTableWidget& grid, std::vector<musicimport::CdProposal>& cds) {
    // Edits typed into the grid are read first, so they are what gets imported.
    read(grid, cds);
    int chosen = 0;
    for (const musicimport::CdProposal& cd : cds) chosen += cd.chosen ? 1 : 0;
    // If nothing is ticked, a message is shown and nothing is written.
    if (chosen == 0) {
        Mensagem(QStringLiteral("Marque em \"Importar\" os CDs a importar."));
        return false;
    }
    musicimport::CollectionImport import(false);
    // Every ticked CD is checked before any is written. The first problem moves the cursor to its
    // row and stops the whole import.
    for (int row = 0; row < int(cds.size()); ++row) {
        const musicimport::CdProposal& cd = cds[size_t(row)];
        if (!cd.chosen) continue;
        if (const QString why = import.problemOf(cd); !why.isEmpty()) {
            grid.setCurrentCell(row, Artista);
            Mensagem(why + QStringLiteral(" Nada foi importado."));
            return false;
        }
    }
    musicimport::CollectionImport::Outcome outcome;
    try {
        outcome = import.run(cds);
    } catch (const tables::TableError& failure) {
        // A failure between two files' commits says itself what was kept.
        const bool partly = failure.message().contains(QStringLiteral("importe de novo"));
        Mensagem(failure.message() +
                 (partly ? QStringLiteral(".") : QStringLiteral(". Nada foi importado.")));
        return false;
    }
    // Two CDs with twenty-five songs give "Importados: 2 CDs e 25 músicas".
    QString told = QStringLiteral("Importados: %1 CD%2 e %3 música%4")
                       .arg(outcome.cds)
                       .arg(outcome.cds == 1 ? "" : "s")
                       .arg(outcome.songs)
                       .arg(outcome.songs == 1 ? "" : "s");
    if (outcome.artists > 0)
        told += QStringLiteral(", com %1 artista%2 novo%2")
                    .arg(outcome.artists)
                    .arg(outcome.artists == 1 ? "" : "s");
    told += QLatin1Char('.');
    if (outcome.completed == 1)
        told +=
            QStringLiteral(" 1 CD que já estava na coleção recebeu as músicas que lhe faltavam.");
    else if (outcome.completed > 1)
        told += QStringLiteral(
                    " %1 CDs que já estavam na coleção receberam as músicas que lhes faltavam.")
                    .arg(outcome.completed);
    // Each sentence about what the import skipped goes on its own line.
    for (const QString& skipped : outcome.skipped) told += QLatin1Char('\n') + skipped;
    // What is now in the collection: what was imported reads as already there, unticked.
    import.markExisting(cds);
    // The grid is refilled from cds, which now carry their new existing states.
    fill(grid, cds);
    Mensagem(told);
    return true;
}

}  // namespace proposalgrid
