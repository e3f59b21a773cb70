// The backup window, opened through the frame and driven with the mouse: the list of backups with
// what each holds, a backup made now (and one that cannot be), and the folder opened in the
// desktop's file manager.
#include <sys/stat.h>

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include "backupswindow.h"
#include "common/errorreport.h"

using namespace backupswindow;

namespace {

// Two artists, three CDs, four songs and one loan, late.
const Collection kShelf = {{"Ana", "Bia"},
                           {{"Ana", "Um"}, {"Ana", "Dois"}, {"Bia", "Três"}},
                           {{"Ana", "Um", "Faixa 1"},
                            {"Ana", "Um", "Faixa 2"},
                            {"Ana", "Dois", "Faixa 1"},
                            {"Bia", "Três", "Faixa 1"}},
                           {loan("Bia", "Três", -3)}};

// The folders the desktop was asked to open.
class Desktop : public QObject {
    Q_OBJECT
  public:
    Desktop() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~Desktop() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> opened;
  public slots:
    void open(const QUrl& url) { opened << url; }
};

QString backupFolder() { return QDir::current().absoluteFilePath(QStringLiteral("backup")); }

}  // namespace

class CopiasFormTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { faultvfs::install(); }
    void design();
    void listsEachBackupWithItsRecords();
    void backupMadeNow();
    void backupThatCannotBeMade_data();
    void backupThatCannotBeMade();
    void openFolder();
};

void CopiasFormTest::design() {
    window::Collected program(kShelf);
    Window copias;
    QCOMPARE(copias.form->objectName(), QStringLiteral("CopiasForm"));
    QCOMPARE(copias.form->subWindow()->windowTitle(), QStringLiteral("Cópias de segurança"));
    QStringList headings;
    for (int column = 0; column < copias.list()->columnCount(); ++column)
        headings << copias.list()->horizontalHeaderItem(column)->text();
    QCOMPARE(headings,
             (QStringList{"Data", "Artistas", "CDs", "Músicas", "Empréstimos", "Tamanho"}));
    const QStringList buttons = {"FazerCopia", "Restaurar", "AbrirPasta"};
    const QStringList captions = {"&Fazer cópia agora", "&Restaurar...", "&Abrir pasta"};
    for (int i = 0; i < buttons.size(); ++i) {
        auto* button = copias.get<QPushButton>(qPrintable(buttons[i]));
        QCOMPARE(button->text(), captions[i]);
        QVERIFY(button->autoDefault());
    }
    // The command stays disabled while the window is open; nothing to restore in an empty list.
    QVERIFY(!FormPrincipal->Copias1->isEnabled());
    QCOMPARE(copias.list()->rowCount(), 0);
    QVERIFY(!copias.get<QAbstractButton>("Restaurar")->isEnabled());
    QCOMPARE(copias.result(),
             QStringLiteral("Cópias em %1; as 5 mais novas são guardadas.").arg(backupFolder()));
    QCOMPARE(window::focusedName(), QStringLiteral("copias"));
    QPointer<TCopiasForm> closing = copias.form;
    copias.form->subWindow()->close();
    QVERIFY(waitUntil([&] { return closing.isNull(); }));
    QVERIFY(FormPrincipal->Copias1->isEnabled());
}

// Backups made before the window opened, newest first, each with its four files' records.
void CopiasFormTest::listsEachBackupWithItsRecords() {
    window::Collected program(kShelf);
    const QString older = QFileInfo(collectionbackup::makeFromProgram()).fileName();
    store({{"Caio"}, {{"Caio", "Quatro"}}, {}, {}});
    tables::commitAll();
    const QString newer = QFileInfo(collectionbackup::makeFromProgram()).fileName();
    // A folder of the user's among them is not a backup.
    QVERIFY(QDir().mkpath(QStringLiteral("backup/minhas cópias")));

    Window copias;
    const QStringList lines = copias.lines();
    QCOMPARE(lines.size(), 2);
    QCOMPARE(copias.row(newer), 0);
    QCOMPARE(copias.row(older), 1);
    const QDateTime made =
        QDateTime::fromString(older.left(17), QStringLiteral("yyyy-MM-dd-HHmmss"));
    QVERIFY2(lines[1].startsWith(made.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))),
             qPrintable(lines[1]));
    QCOMPARE(lines[0].section(QLatin1Char('|'), 1, 4), QStringLiteral("3|4|4|1"));
    QCOMPARE(lines[1].section(QLatin1Char('|'), 1, 4), QStringLiteral("2|3|4|1"));
    // The room the four files take, in the user's unit.
    qint64 bytes = 0;
    for (const QFileInfo& file : QDir(QStringLiteral("backup/") + older).entryInfoList(QDir::Files))
        bytes += file.size();
    QVERIFY(bytes > 0);
    QCOMPARE(lines[1].section(QLatin1Char('|'), 5),
             QLocale(QLocale::Portuguese, QLocale::Brazil)
                 .formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat));
    QVERIFY2(lines[1].section(QLatin1Char('|'), 5).endsWith(QLatin1String(" kB")),
             qPrintable(lines[1]));
    // The newest is chosen; Restaurar is for it.
    QCOMPARE(copias.list()->currentRow(), 0);
    QVERIFY(copias.get<QAbstractButton>("Restaurar")->isEnabled());
}

// "Fazer cópia agora": a new backup, at the top of the list, said on the window's result line
// and on the frame's status line, where the count of late loans stays.
void CopiasFormTest::backupMadeNow() {
    window::Collected program(kShelf);
    Window copias;
    QCOMPARE(lateCount(), QStringLiteral("1 empréstimo atrasado"));
    // A record being inserted, changed, in another window is not settled by the copy.
    DataModule1->Artista->Append();
    DataModule1->ArtistaArtista->SetAsString(QStringLiteral("Pendente"));

    QCOMPARE(copias.click("FazerCopia").size(), 0);
    const QStringList made = collectionbackup::backups();
    QCOMPARE(made.size(), 1);
    const QString path = backupFolder() + QLatin1Char('/') + made[0];
    QCOMPARE(copias.lines().size(), 1);
    QCOMPARE(copias.lines()[0].section(QLatin1Char('|'), 1, 4), QStringLiteral("2|3|4|1"));
    QCOMPARE(copias.row(made[0]), 0);
    const QString said = QStringLiteral("Cópia de segurança feita em ") + path;
    QCOMPARE(copias.result(), said);
    QCOMPARE(FormPrincipal->mensagem->text(), said);
    QVERIFY(FormPrincipal->mensagem->isVisible());
    QVERIFY(FormPrincipal->atrasados->isVisible());
    QCOMPARE(lateCount(), QStringLiteral("1 empréstimo atrasado"));
    QCOMPARE(DataModule1->Artista->State(), tables::TableState::Insert);
    QCOMPARE(DataModule1->ArtistaArtista->AsString(), QStringLiteral("Pendente"));

    // A second one in the same second takes the next number; both are listed.
    copias.click("FazerCopia");
    QCOMPARE(copias.lines().size(), 2);
    QCOMPARE(copias.list()->currentRow(), 0);
}

void CopiasFormTest::backupThatCannotBeMade_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("why");  // %1, where it is, the backup folder
    QTest::newRow("disk full") << "full"
                               << "Artista.DB: o disco está cheio";
    QTest::newRow("backup folder read-only") << "read-only"
                                             << "a pasta %1 é somente leitura";
}

// The failure reaches the user once, in a box naming the folder or file and what is wrong;
// nothing is listed or said besides.
void CopiasFormTest::backupThatCannotBeMade() {
    QFETCH(QString, fault);
    QFETCH(QString, why);
    window::Collected program(kShelf);
    if (fault == QLatin1String("read-only")) {
        QVERIFY(QDir().mkdir(QStringLiteral("backup")));
        QVERIFY(::chmod("backup", 0555) == 0);
    }
    Window copias;
    const QString before = copias.result();
    QList<SeenBox> boxes;
    {
        std::unique_ptr<faultvfs::FailingWrites> full;
        if (fault == QLatin1String("full")) full = std::make_unique<faultvfs::FailingWrites>();
        boxes = copias.click("FazerCopia");
    }
    ::chmod("backup", 0755);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text,
             QStringLiteral("A cópia de segurança em %1 não foi feita: %2.")
                 .arg(backupFolder(),
                      why.contains(QLatin1String("%1")) ? why.arg(backupFolder()) : why));
    QCOMPARE(boxes[0].icon, QMessageBox::Critical);
    QCOMPARE(copias.lines(), QStringList());
    QCOMPARE(copias.result(), before);
    QVERIFY(FormPrincipal->mensagem->text().isEmpty());
    QCOMPARE(QDir(QStringLiteral("backup"))
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
}

// "Abrir pasta" asks the desktop to open the backup folder; before the first backup there is
// none, and the user is told so.
void CopiasFormTest::openFolder() {
    window::Collected program(kShelf);
    Desktop desktop;
    Window copias;
    const QList<SeenBox> none = copias.click("AbrirPasta");
    QCOMPARE(none.size(), 1);
    QCOMPARE(none[0].text, QStringLiteral("A pasta %1 ainda não existe: nenhuma cópia de "
                                          "segurança foi feita nesta coleção.")
                               .arg(backupFolder()));
    QVERIFY(desktop.opened.isEmpty());

    copias.click("FazerCopia");
    QCOMPARE(copias.click("AbrirPasta").size(), 0);
    QCOMPARE(desktop.opened, (QList<QUrl>{QUrl::fromLocalFile(backupFolder())}));
}

int main(int argc, char** argv) {
    common::Application app(argc, argv);
    CopiasFormTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_copiasform.moc"
