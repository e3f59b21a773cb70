#pragma once

#include <QAction>
#include <QPointer>
#include <QRect>
#include <QString>
#include <functional>
#include <vector>

#include "collection/tablefiles.h"

namespace common {
class ChildForm;
}

// The steps of bringing a backup back while the program runs, which the backup window's
// "Restaurar" takes in turn. The program holds the four files exclusively for the whole run: it
// lets go of them for the restore (its windows closed by their close steps, every table object
// on them closed), the restore shared with `sonorelo-tables restore` replaces them in one
// transaction across the four, and the program takes them back (tables and windows opened
// again, now on the restored records).
namespace restoresteps {

// What the window needs of the frame, which it may not include: the frame hands it over when it
// opens the window, as it hands over the menu item.
struct FrameHooks {
    // The frame's status line.
    std::function<void(const QString& sentence)> say;
    // The table objects that the frame's own forms keep on the files (the songs listing's),
    // closed and opened again.
    std::function<void()> closeOwnTables;
    std::function<void()> openOwnTables;
    // The files were replaced: what the frame shows of the collection (the late loans) is read
    // again, and an index the restored files lack is rebuilt as at start-up.
    std::function<void()> collectionReplaced;
};

// The one sentence that refuses a restore while a record of the four tables is being edited or
// inserted with changes, which the restore would lose; empty when none is. A pending insert
// nobody has changed (the loan checkout always holds one) is no reason.
QString pendingChange();

// The backup's four files, under `folder`, held for reading and checked as `sonorelo-tables
// check` checks a collection, before anything changes. Raises TableError naming each file and
// what is wrong with it.
std::vector<collection::TableFile> checkedBackup(const QString& folder);

// The child windows of the frame other than the backup window: closed by their close steps, and
// later opened again by their commands, each where it was.
class OtherWindows {
  public:
    explicit OtherWindows(common::ChildForm* self) : self_(self) {}
    // Closes each, the one behind first; false when a close step failed (it has been reported)
    // and kept its window open.
    bool close();
    // Opens each window closed again through its command, at its place and in its state, in
    // the order they were stacked; the backup window stays in front.
    void reopen();

  private:
    struct Closed {
        QPointer<QAction> item;
        QRect geometry;
        Qt::WindowStates state;
    };
    common::ChildForm* self_;
    std::vector<Closed> closed_;
};

// Commits what was posted, then closes every table object on the four files, the data module's
// and the frame's own forms', so that the program lets go of the files.
void closeTables(const FrameHooks& hooks);
// Opens them again, each failure reported by itself.
void openTables(const FrameHooks& hooks);
// Builds the indexes and search structures that the restored files lack (a backup of files the
// program never opened has none), before the windows open again and choose their indexes.
void buildMissingIndexes();

// The collection's four files, held exclusively meanwhile, replaced by what the backup's files
// hold in one transaction across the four (collection::restoreCollection); a failure or a crash
// leaves all four as they were. Raises TableError naming the file and what is wrong.
void replaceFiles(const std::vector<collection::TableFile>& sources);

}  // namespace restoresteps
