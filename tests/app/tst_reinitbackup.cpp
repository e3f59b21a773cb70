// The backup that "Reinicializar" makes before it deletes anything, and what happens when it
// cannot be made.
#include <sys/stat.h>

#include <QDir>
#include <QFile>

#include "appfixture.h"
#include "common/errorreport.h"
#include "data/barraform2.h"
#include "data/collectionbackup.h"
#include "platform/tables/collation.h"
#include "platform/tables/sharedfile.h"
#include "support/collection.h"
#include "support/faultvfs.h"
#include "support/sqlfile.h"

namespace {

// Two artists, three CDs, one loan and five songs.
void addCollection() {
    for (const char* name : {"Ana", "Bia"}) addRecord(DataModule1->Artista, {"artista"}, {name});
    for (const char* title : {"Um", "Dois", "Três"})
        addRecord(DataModule1->CD, {"artista", "titulo", "retirada"}, {"Ana", title, "N"});
    addRecord(DataModule1->Retirada, {"artista", "titulo"}, {"Ana", "Um"});
    for (int i = 0; i < 5; ++i)
        addRecord(DataModule1->Musica, {"artista", "titulo", "musica"}, {"Ana", "Um", "Faixa"});
}

QList<int> counts() {
    QList<int> all;
    for (tables::Table* table :
         {DataModule1->Artista, DataModule1->CD, DataModule1->Retirada, DataModule1->Musica})
        all << table->RecordCount();
    return all;
}

// The records of a backed-up file, read by a connection of its own after a check of the file.
int recordsIn(const QString& path, const char* table) {
    try {
        if (sqlfile::column(path, QStringLiteral("PRAGMA integrity_check")) !=
            QStringList{QStringLiteral("ok")})
            return -1;
        return int(sqlfile::number(
            path, QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))));
    } catch (const tables::TableError&) {
        return -1;
    }
}

// Confirms "Reinicializar" and waits until its window has gone; returns the boxes it showed.
QList<SeenBox> reinitialise() {
    BoxAnswerer answerer;
    FormPrincipal->Reinicializar1->trigger();
    waitUntil([] { return RunningProgram::child<Tbarraform2>() == nullptr; });
    return answerer.seen();
}

}  // namespace

class ReinitBackup : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { faultvfs::install(); }
    void backupComesFirst();
    void failedBackupDeletesNothing_data();
    void failedBackupDeletesNothing();
};

void ReinitBackup::backupComesFirst() {
    CollectionFolder folder;
    RunningProgram program;
    QVERIFY(waitUntil([] { return RunningProgram::children().isEmpty(); }));
    addCollection();
    // A change still pending in a window is stored, then backed up and deleted with the rest.
    DataModule1->Artista->Append();
    DataModule1->ArtistaArtista->SetAsString(QStringLiteral("Pendente"));

    const QList<SeenBox> boxes = reinitialise();
    QCOMPARE(boxes.size(), 1);  // the confirmation only
    QCOMPARE(counts(), (QList<int>{0, 0, 0, 0}));
    QVERIFY(FormPrincipal->Reinicializar1->isEnabled());

    const QStringList backups = collectionbackup::backups();
    QCOMPARE(backups.size(), 1);
    QVERIFY(backups[0].startsWith(QDate::currentDate().toString(Qt::ISODate)));
    const QDir backup(QStringLiteral("backup/") + backups[0]);
    QCOMPARE(backup.entryList(QDir::Files, QDir::Name),
             (QStringList{"Artista.DB", "CD.db", "Musica.db", "Retirada.DB"}));
    QCOMPARE(recordsIn(backup.filePath("Artista.DB"), "Artista"), 3);
    QCOMPARE(recordsIn(backup.filePath("CD.db"), "CD"), 3);
    QCOMPARE(recordsIn(backup.filePath("Retirada.DB"), "Retirada"), 1);
    QCOMPARE(recordsIn(backup.filePath("Musica.db"), "Musica"), 5);
    // The status line names the folder that was made, beside the count of late loans.
    QCOMPARE(FormPrincipal->mensagem->text(),
             QStringLiteral("Cópia de segurança feita em ") + backup.absolutePath());
    QVERIFY(FormPrincipal->mensagem->isVisible());
    QVERIFY(FormPrincipal->atrasados->isVisible());
}

void ReinitBackup::failedBackupDeletesNothing_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("why");
    QTest::newRow("disk full") << "full"
                               << "Artista.DB: o disco está cheio";
    // Without its owner's write bit the folder counts as read-only for the superuser as well.
    QTest::newRow("backup folder read-only") << "read-only"
                                             << "a pasta %1 é somente leitura";
    QTest::newRow("a file named backup") << "file"
                                         << "%1 existe e não é uma pasta";
}

void ReinitBackup::failedBackupDeletesNothing() {
    QFETCH(QString, fault);
    QFETCH(QString, why);
    CollectionFolder folder;
    const QString backupFolder = QDir::current().absoluteFilePath(QStringLiteral("backup"));
    if (fault == QLatin1String("read-only")) {
        QVERIFY(QDir().mkdir(QStringLiteral("backup")));
        QVERIFY(::chmod("backup", 0555) == 0);
    } else if (fault == QLatin1String("file")) {
        QFile file(QStringLiteral("backup"));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    RunningProgram program;
    QVERIFY(waitUntil([] { return RunningProgram::children().isEmpty(); }));
    addCollection();
    tables::commitAll();

    QList<SeenBox> boxes;
    {
        std::unique_ptr<faultvfs::FailingWrites> full;
        if (fault == QLatin1String("full")) full = std::make_unique<faultvfs::FailingWrites>();
        boxes = reinitialise();
    }
    ::chmod("backup", 0755);

    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[1].text, QStringLiteral("A cópia de segurança em %1 não foi feita: %2; nenhum "
                                           "registro foi apagado.")
                                .arg(backupFolder, why.arg(backupFolder)));
    QCOMPARE(boxes[1].icon, QMessageBox::Critical);
    QCOMPARE(boxes[1].caption, QStringLiteral("Sonorelo"));
    QCOMPARE(counts(), (QList<int>{2, 3, 1, 5}));
    QVERIFY(collectionbackup::backups().isEmpty());
    // The failure is told once, in its box; the status line names no backup.
    QVERIFY(FormPrincipal->mensagem->text().isEmpty());
    if (fault != QLatin1String("file"))
        QCOMPARE(
            QDir(backupFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList());
    // The item is enabled again: with room on the disk a new attempt goes through.
    QVERIFY(FormPrincipal->Reinicializar1->isEnabled());
    if (fault == QLatin1String("full")) {
        reinitialise();
        QCOMPARE(counts(), (QList<int>{0, 0, 0, 0}));
        QCOMPARE(collectionbackup::backups().size(), 1);
    }
}

int main(int argc, char** argv) {
    common::Application app(argc, argv);
    ReinitBackup test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_reinitbackup.moc"
