// A backup brought back from the backup window while the program runs: the records of all four
// tables and the windows that were open show what the backup holds, the collection as it was is
// itself backed up first; a restore refused while a record is being changed, one from a damaged
// backup, and one on a disk that fills, each leaving everything as it was.
#include <QFileInfo>
#include <QMdiSubWindow>
#include <optional>

#include "backupswindow.h"
#include "common/errorreport.h"
#include "loans/retiradaform.h"
#include "platform/tables/filemessages.h"
#include "registers/artistaform.h"
#include "reports/reportforms.h"
#include "support/sqlfile.h"
#include "support/workingdirectory.h"

using namespace backupswindow;

namespace {

// What the backup holds: two artists, two CDs, one loan (late), three songs.
const Collection kBackedUp = {
    {"Ana", "Bia"},
    {{"Ana", "Um"}, {"Bia", "Dois"}},
    {{"Ana", "Um", "Faixa 1"}, {"Ana", "Um", "Faixa 2"}, {"Bia", "Dois", "Faixa 1"}},
    {loan("Ana", "Um", -3)}};
// What came after it: an artist, a CD, a loan (late too) and two songs.
const Collection kAfter = {{"Caio"},
                           {{"Caio", "Três"}},
                           {{"Caio", "Três", "Faixa 1"}, {"Caio", "Três", "Faixa 2"}},
                           {loan("Bia", "Dois", -1)}};
const QList<int> kBackedUpCounts{2, 2, 1, 3}, kNowCounts{3, 3, 2, 5};

// The program on a collection that has changed since its one backup, whose name this holds.
class Changed {
  public:
    Changed() : program(kBackedUp) {
        backup = QFileInfo(collectionbackup::makeFromProgram()).fileName();
        store(kAfter);
        tables::commitAll();
    }
    window::Collected program;
    QString backup;
};

QString when(const QString& name) {
    return QDateTime::fromString(name.left(17), QStringLiteral("yyyy-MM-dd-HHmmss"))
        .toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

// The windows open in the frame, by their forms' names.
QStringList openWindows() {
    QStringList names;
    for (QMdiSubWindow* window : RunningProgram::children())
        names << common::formOf(window)->objectName();
    names.sort();
    return names;
}

}  // namespace

class CopiasRestoreTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { faultvfs::install(); }
    void restoreBringsTheBackupBack();
    void refusedWhileARecordIsChanged_data();
    void refusedWhileARecordIsChanged();
    void backupWithoutIndexes();
    void damagedBackupRefused_data();
    void damagedBackupRefused();
    void diskFull_data();
    void diskFull();
};

void CopiasRestoreTest::restoreBringsTheBackupBack() {
    Changed collection;
    // The artist register on the artist added after the backup, moved aside; the loan checkout,
    // with its blank pending loan, which is no reason to refuse.
    window::Child<TArtistaForm> artists(FormPrincipal->BitBtn1);
    artists.navigate("Last");
    QCOMPARE(artists.edit("DBEdit1")->text(), QStringLiteral("Caio"));
    artists.form->subWindow()->move(30, 20);
    const QRect artistsPlace = artists.form->subWindow()->geometry();
    window::Child<TRetiradaForm> checkout(FormPrincipal->BitBtn3);
    QCOMPARE(DataModule1->Retirada->State(), tables::TableState::Insert);
    QCOMPARE(lateCount(), QStringLiteral("2 empréstimos atrasados"));
    QCOMPARE(stored(), kNowCounts);

    Window copias;
    copias.choose(collection.backup);
    const QList<SeenBox> boxes = copias.click("Restaurar");
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].objectName, QStringLiteral("Confirma"));
    QVERIFY2(boxes[0].text.contains(when(collection.backup)), qPrintable(boxes[0].text));

    // All four tables hold what the backup holds, through every table object on the files.
    QCOMPARE(stored(), kBackedUpCounts);
    QCOMPARE(window::records(QStringLiteral("Artista.DB"), {"artista"}),
             (QStringList{"Ana", "Bia"}));
    QCOMPARE(R_musicaform->Table1->RecordCount(), 3);
    QCOMPARE(lateCount(), QStringLiteral("1 empréstimo atrasado"));
    // The windows that were open are open again, where they were, on the restored records.
    QCOMPARE(openWindows(), (QStringList{"ArtistaForm", "CopiasForm", "RetiradaForm"}));
    auto* register_ = RunningProgram::child<TArtistaForm>();
    QCOMPARE(register_->subWindow()->geometry(), artistsPlace);
    QCOMPARE(register_->findChild<QLineEdit*>(QStringLiteral("DBEdit1"))->text(),
             QStringLiteral("Ana"));
    QCOMPARE(DataModule1->Retirada->State(), tables::TableState::Insert);
    QCOMPARE(FormPrincipal->mdiArea()->activeSubWindow(), copias.form->subWindow());

    // The collection as it was went into a new backup, which the result line names.
    const QStringList backups = collectionbackup::backups();
    QCOMPARE(backups.size(), 2);
    const QString previous =
        QDir::current().absoluteFilePath(QStringLiteral("backup/") + backups[1]);
    const QString said = QStringLiteral(
                             "Cópia de segurança de %1 restaurada; a coleção como estava "
                             "foi copiada em %2.")
                             .arg(when(collection.backup), previous);
    QCOMPARE(copias.result(), said);
    QCOMPARE(FormPrincipal->mensagem->text(), said);
    QCOMPARE(sqlfile::number(previous + QStringLiteral("/Artista.DB"),
                             QStringLiteral("SELECT count(*) FROM Artista")),
             3);
    QCOMPARE(copias.lines().size(), 2);

    // The program goes on working on the restored files.
    store({{"Duda"}, {}, {}, {}});
    tables::commitAll();
    QCOMPARE(stored(), (QList<int>{3, 2, 1, 3}));
}

void CopiasRestoreTest::refusedWhileARecordIsChanged_data() {
    QTest::addColumn<bool>("byEnter");
    QTest::newRow("Restaurar clicked on the backup") << false;
    // Bringing a window to the front does not write the text typed into the register's field,
    // which the refusal looks at all the same.
    QTest::newRow("Enter on the backup window brought to the front") << true;
}

// A record changed in the artist register: one sentence, and nothing else happens.
void CopiasRestoreTest::refusedWhileARecordIsChanged() {
    QFETCH(bool, byEnter);
    Changed collection;
    std::optional<Window> copias;
    if (byEnter) copias.emplace();
    window::Child<TArtistaForm> artists(FormPrincipal->BitBtn1);
    artists.click("BitBtn2");  // Editar
    artists.type(QStringLiteral(" Filho"));

    QList<SeenBox> boxes;
    if (byEnter) {
        FormPrincipal->mdiArea()->setActiveSubWindow(copias->form->subWindow());
        window::atRest();
        QCOMPARE(window::focusedName(), QStringLiteral("copias"));
        QVERIFY(!DataModule1->Artista->Modified());
        BoxAnswerer answerer;
        QTest::keyClick(window::focused(), Qt::Key_Return);
        window::atRest();
        boxes = answerer.seen();
    } else {
        copias.emplace();
        copias->choose(collection.backup);
        boxes = copias->click("Restaurar");
    }
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].objectName, QStringLiteral("Mensagem"));
    QCOMPARE(boxes[0].text, QStringLiteral("Um registro de Artista está sendo alterado: grave-o "
                                           "ou cancele-o antes de restaurar uma cópia de "
                                           "segurança."));
    QCOMPARE(stored(), kNowCounts);
    QCOMPARE(collectionbackup::backups().size(), 1);
    QCOMPARE(DataModule1->Artista->State(), tables::TableState::Edit);
    QCOMPARE(artists.edit("DBEdit1")->text(), QStringLiteral("Ana Filho"));
    QCOMPARE(openWindows(), (QStringList{"ArtistaForm", "CopiasForm"}));
}

// A backup of files the program never opened, which have no indexes yet: they are built before
// the windows open again, which then choose theirs without a fault.
void CopiasRestoreTest::backupWithoutIndexes() {
    Changed collection;
    const QString name = QStringLiteral("2020-01-01-000000");
    QVERIFY(QDir().mkpath(QStringLiteral("backup/") + name));
    {
        WorkingDirectory there(QStringLiteral("backup/") + name);
        createTableFiles();
    }
    window::Child<TArtistaForm> artists(FormPrincipal->BitBtn1);
    Window copias;
    copias.choose(name);
    const QList<SeenBox> boxes = copias.click("Restaurar");
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].objectName, QStringLiteral("Confirma"));
    QCOMPARE(stored(), (QList<int>{0, 0, 0, 0}));
    for (const catalogue::IndexEntry& index : catalogue::indexEntries())
        QVERIFY2(DataModule1->table(index.table)->IndexPresent(index.name), qPrintable(index.name));
    for (const catalogue::SearchEntry& search : catalogue::searchEntries())
        QVERIFY(DataModule1->searchPresent(search));
    QCOMPARE(openWindows(), (QStringList{"ArtistaForm", "CopiasForm"}));
}

void CopiasRestoreTest::damagedBackupRefused_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");  // empty: the file is removed
    QTest::addColumn<QString>("why");         // %1 the file as the message names it, %2 its folder
    QTest::newRow("not a table file")
        << "Musica.db" << QByteArray(8192, 'x') << tables::filemessages::notTableFile("%1");
    QTest::newRow("missing") << "CD.db" << QByteArray()
                             << tables::filemessages::missing("%1", "%2");
}

// The backup's files are checked before anything changes: a damaged one is refused, naming the
// file and what is wrong; no backup is made and the windows stay as they were.
void CopiasRestoreTest::damagedBackupRefused() {
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, why);
    Changed collection;
    const QString path = QDir::current().absoluteFilePath(
        QStringLiteral("backup/%1/%2").arg(collection.backup, file));
    if (content.isEmpty()) {
        QVERIFY(QFile::remove(path));
    } else {
        QFile damaged(path);
        QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write(content);
    }
    window::Child<TArtistaForm> artists(FormPrincipal->BitBtn1);

    Window copias;
    // The list shows that the file could not be counted.
    QVERIFY2(copias.lines()[0].contains(QStringLiteral("—")), qPrintable(copias.lines()[0]));
    copias.choose(collection.backup);
    const QList<SeenBox> boxes = copias.click("Restaurar");
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[1].icon, QMessageBox::Critical);
    QCOMPARE(boxes[1].text,
             QStringLiteral("A cópia de segurança de %1 não pode ser usada: %2; "
                            "nada foi restaurado.")
                 .arg(when(collection.backup),
                      why.replace(QLatin1String("%2"), QFileInfo(path).absolutePath())
                          .replace(QLatin1String("%1"), path)));
    QCOMPARE(stored(), kNowCounts);
    QCOMPARE(collectionbackup::backups().size(), 1);
    QCOMPARE(openWindows(), (QStringList{"ArtistaForm", "CopiasForm"}));
    QVERIFY(artists.form);
}

void CopiasRestoreTest::diskFull_data() {
    QTest::addColumn<bool>("afterTheCopy");
    QTest::newRow("before the copy of the collection as it is") << false;
    QTest::newRow("once that copy is made") << true;
}

// The disk fills before the restore writes a thing, or once the collection as it is has been
// copied: told once, every file as it was, the windows back, and the program goes on working.
void CopiasRestoreTest::diskFull() {
    QFETCH(bool, afterTheCopy);
    Changed collection;
    window::Child<TArtistaForm> artists(FormPrincipal->BitBtn1);
    Window copias;
    // A copy of this same collection takes as many writes as the one the restore makes first.
    const int copyWrites = afterTheCopy ? writesOf([&] { copias.click("FazerCopia"); }) : 0;
    const int backupsBefore = int(collectionbackup::backups().size());

    copias.choose(collection.backup);
    QList<SeenBox> boxes;
    {
        faultvfs::FailingWrites full(SQLITE_FULL, copyWrites);
        boxes = copias.click("Restaurar");
    }
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[1].icon, QMessageBox::Critical);
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("backup"));
    const QString expected =
        afterTheCopy ? QStringLiteral("A restauração da cópia de segurança de %1 falhou: ")
                           .arg(when(collection.backup))
                     : QStringLiteral("A cópia de segurança em %1 não foi feita: ").arg(folder);
    QVERIFY2(
        boxes[1].text.startsWith(expected) &&
            boxes[1].text.endsWith(QStringLiteral(": o disco está cheio; nada foi restaurado.")),
        qPrintable(boxes[1].text));
    // The copy of the collection as it was stays when it was made; it is whole.
    QCOMPARE(int(collectionbackup::backups().size()), backupsBefore + (afterTheCopy ? 1 : 0));
    QCOMPARE(stored(), kNowCounts);
    QCOMPARE(openWindows(), (QStringList{"ArtistaForm", "CopiasForm"}));
    QVERIFY(
        RunningProgram::child<TArtistaForm>()->findChild<QLineEdit*>(QStringLiteral("DBEdit1")));
    QVERIFY(R_musicaform->Table1->Active());

    store({{"Duda"}, {}, {}, {}});
    tables::commitAll();
    QCOMPARE(stored(), (QList<int>{4, 3, 2, 5}));
}

int main(int argc, char** argv) {
    common::Application app(argc, argv);
    CopiasRestoreTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_copiasrestore.moc"
