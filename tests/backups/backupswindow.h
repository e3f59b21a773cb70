#pragma once

// The backup window as a user drives it: opened by its menu item, a backup chosen with the mouse,
// its buttons clicked, every box answered with Enter and noted; and what the collection holds,
// read beside the program.
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QTableWidget>

#include "backups/copiasform.h"
#include "common/today.h"
#include "data/collectionbackup.h"
#include "platform/tables/shortdate.h"
#include "support/childwindow.h"
#include "support/faultvfs.h"
#include "support/tablelines.h"

namespace backupswindow {

// A date `days` from today as the program's date fields take it.
inline QString day(int days) {
    return tables::ShortDateFormat::program().format(common::today().addDays(days));
}

// A loan of `title` by Ana's friend Rui, due `due` days from today.
inline QStringList loan(const QString& artist, const QString& title, int due) {
    return {artist, title, day(-30), QStringLiteral("Rui"), QStringLiteral("5555"), day(due)};
}

// The records each file holds, in catalogue order (Artista, CD, Retirada, Musica), as stored:
// read through table objects of its own, which see no record a window has pending.
inline QList<int> stored() {
    QList<int> counts;
    for (const catalogue::TableEntry& table : catalogue::tableEntries()) {
        tables::Table file;
        file.SetTableName(table.fileName);
        file.Open();
        counts << file.RecordCount();
    }
    return counts;
}

// The writes SQLite makes while `action` runs, through the tests' file system.
template <class Action>
int writesOf(Action action) {
    constexpr int kUncounted = 1 << 30;
    faultvfs::crashAfterWrites(kUncounted);
    action();
    const int writes = kUncounted - faultvfs::state().writesBeforeCrash;
    faultvfs::crashAfterWrites(-1);
    return writes;
}

// The frame's count of late loans, as it stands once the program has waited for input (it is
// counted then).
inline QString lateCount() {
    QEventLoop loop;
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
    return FormPrincipal->atrasados->text();
}

// "Cópias de segurança", opened by its menu item.
class Window : public window::Child<TCopiasForm> {
  public:
    Window() : Child(FormPrincipal->Copias1) {}

    QTableWidget* list() const { return get<QTableWidget>("copias"); }
    QString result() const { return get<QLabel>("situacao")->text(); }
    // Every line of the list, its cells joined by "|", once the window has counted the records
    // of every backup listed.
    QStringList lines() const {
        if (!waitUntil([this] { return !tableLines(list()).join(QString()).contains(u'…'); }))
            qWarning("the backups' records were not counted");
        return tableLines(list());
    }

    // Clicks the line of the backup named `name` (its folder under backup/).
    void choose(const QString& name) const {
        const int line = row(name);
        if (line < 0) qFatal("no line lists %s", qPrintable(name));
        window::activateFrame();
        const QRect cell = list()->visualRect(list()->model()->index(line, 0));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // The line that lists the backup named `name`; -1 when none does.
    int row(const QString& name) const {
        for (int line = 0; line < list()->rowCount(); ++line)
            if (list()->item(line, 0)->data(Qt::UserRole).toString() == name) return line;
        return -1;
    }

    // Clicks a button; every box it shows is answered with Enter (OK), and returned.
    QList<SeenBox> click(const char* name) const {
        BoxAnswerer answerer;
        window::activateFrame();
        QTest::mouseClick(get<QAbstractButton>(name), Qt::LeftButton);
        window::atRest();
        return answerer.seen();
    }
};

}  // namespace backupswindow
