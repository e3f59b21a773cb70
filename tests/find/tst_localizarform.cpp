// "Localizar", opened from the frame's menu: the text typed key by key, the list and the count
// read back, and the CD register opened on a line.
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QTabWidget>
#include <QTableWidget>

#include "data/catalogue.h"
#include "find/localizarform.h"
#include "registers/artistaform.h"
#include "registers/cascade.h"
#include "registers/cdform.h"
#include "support/childwindow.h"
#include "support/tablelines.h"

using namespace window;

namespace {

// The Localizar window, opened by its menu item.
class Find {
  public:
    Find() {
        activateFrame();
        FormPrincipal->Localizar1->trigger();
        form = RunningProgram::child<TLocalizarForm>();
        if (!form) qFatal("the window did not open");
        if (!loopCameRound()) qWarning("the window's set-up was not handled");
        atRest();
    }

    QTableWidget* list() const { return form->findChild<QTableWidget*>("resultados"); }
    QLineEdit* text() const { return form->findChild<QLineEdit*>("texto"); }
    QString count() const { return form->findChild<QLabel*>("contagem")->text(); }

    // Replaces the text, typing it key by key as the user would.
    void type(const QString& typed) const {
        activateFrame();
        text()->setFocus();
        text()->clear();
        typeInto(text(), typed);
        atRest();
    }
    static void key(Qt::Key key) {
        activateFrame();
        QTest::keyClick(focused(), key);
        atRest();
    }
    // Each line, its cells joined by "|".
    QStringList lines() const { return tableLines(list()); }
    // Makes the window the active one again, as a click on it after working in another does.
    void comeBack() const {
        QMdiArea* area = FormPrincipal->mdiArea();
        for (QMdiSubWindow* other : area->subWindowList())
            if (other != form->subWindow()) area->setActiveSubWindow(other);
        area->setActiveSubWindow(form->subWindow());
        atRest();
    }

    QPointer<TLocalizarForm> form;
};

QString currentTitle() { return DataModule1->CD->FieldByName(catalogue::cd::Titulo).AsString(); }

const Collection kShelf = {
    {"João Gilberto", "JOÃO BOSCO", "Joãozinho Trinta", "Milton Nascimento", "Niña Pastori"},
    {{"João Gilberto", "Chega de Saudade", "N", "1"},
     {"JOÃO BOSCO", "Caça à Raposa", "S", "2"},
     {"Joãozinho Trinta", "Carnaval", "N", "3"},
     {"Milton Nascimento", "Clube da Esquina", "N", "4"},
     {"Niña Pastori", "Cañaílla", "N", "5"}},
    {{"Milton Nascimento", "Clube da Esquina", "Coração de Estudante"},
     {"João Gilberto", "Chega de Saudade", "Desafinado"},
     {"Sumido", "Sem CD", "Canção do Sal"}},
    {}};

}  // namespace

class LocalizarFormTest : public QObject {
    Q_OBJECT
  private slots:
    void design();
    void finds_data();
    void finds();
    void moreThanTheListShows_data();
    void moreThanTheListShows();
    void listFollowsSavedChanges();
    void opensTheRegisterOnALine();
};

void LocalizarFormTest::design() {
    Collected p(kShelf);
    Find w;
    QCOMPARE(w.form->objectName(), QStringLiteral("LocalizarForm"));
    QCOMPARE(w.form->subWindow()->windowTitle(), QStringLiteral("Localizar"));
    QCOMPARE(w.form->size(), QSize(TLocalizarForm::kWidth, TLocalizarForm::kHeight));
    QVERIFY(!FormPrincipal->Localizar1->isEnabled());
    QCOMPARE(focusedName(), QStringLiteral("texto"));
    QStringList headings;
    for (int column = 0; column < w.list()->columnCount(); ++column)
        headings << w.list()->horizontalHeaderItem(column)->text();
    QCOMPARE(headings, QStringList({"Artista", "Título", "No.", "Emprest", "Música"}));
    QCOMPARE(w.list()->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(w.list()->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(w.text()->accessibleName(), QStringLiteral("Texto"));
    QVERIFY(!w.list()->accessibleName().isEmpty());
    QCOMPARE(w.lines(), QStringList());
    QCOMPARE(w.count(), QStringLiteral("digite ao menos dois caracteres"));
    // Down from the text goes to the list, on its first line.
    w.type("joao");
    Find::key(Qt::Key_Down);
    QCOMPARE(focusedName(), QStringLiteral("resultados"));
    QCOMPARE(w.list()->currentRow(), 0);
    // Enter in the text opens the register on the current line.
    w.text()->setFocus();
    Find::key(Qt::Key_Return);
    QVERIFY(waitUntil([] {
        auto* cdForm = RunningProgram::child<TCDForm>();
        return cdForm && cdForm->isSetUp();
    }));
    QCOMPARE(currentTitle(), QStringLiteral("Chega de Saudade"));
    // Closing the window gives the command back.
    w.form->subWindow()->close();
    QVERIFY(waitUntil([&] { return w.form.isNull(); }));
    QVERIFY(FormPrincipal->Localizar1->isEnabled());
}

void LocalizarFormTest::finds_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("count");

    const QString joao = "João Gilberto|Chega de Saudade|1|N|";
    const QString bosco = "JOÃO BOSCO|Caça à Raposa|2|S|";
    const QString joaozinho = "Joãozinho Trinta|Carnaval|3|N|";
    const QString coracao = "Milton Nascimento|Clube da Esquina|4|N|Coração de Estudante";
    // A song whose CD is not in the collection still shows, without a number.
    const QString cancao = "Sumido|Sem CD|||Canção do Sal";
    QTest::newRow("accents and case folded")
        << "joao" << QStringList{joao, bosco, joaozinho} << "3 encontrados";
    QTest::newRow("capitals typed") << "JOAOZ" << QStringList{joaozinho} << "1 encontrado";
    QTest::newRow("a song, accents folded") << "coracao" << QStringList{coracao} << "1 encontrado";
    QTest::newRow("a word inside a song") << "estudante" << QStringList{coracao} << "1 encontrado";
    QTest::newRow("inside a word")
        << "finad" << QStringList{"João Gilberto|Chega de Saudade|1|N|Desafinado"}
        << "1 encontrado";
    QTest::newRow("c for ç") << "caca a" << QStringList{bosco} << "1 encontrado";
    QTest::newRow("ç for c") << "çarnaval" << QStringList{joaozinho} << "1 encontrado";
    QTest::newRow("n for ñ") << "nina" << QStringList{"Niña Pastori|Cañaílla|5|N|"}
                             << "1 encontrado";
    QTest::newRow("ñ for n") << "cañaílla" << QStringList{"Niña Pastori|Cañaílla|5|N|"}
                             << "1 encontrado";
    // CDs first, then songs, each in the order they were stored.
    QTest::newRow("two characters")
        << "ÃO" << QStringList{joao, bosco, joaozinho, coracao, cancao} << "5 encontrados";
    QTest::newRow("one character") << "j" << QStringList{} << "digite ao menos dois caracteres";
    QTest::newRow("no match") << "xyz" << QStringList{} << "nenhum CD encontrado";
}

void LocalizarFormTest::finds() {
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QFETCH(QString, count);
    Collected p(kShelf);
    Find w;
    w.type(text);
    QCOMPARE(w.lines(), lines);
    QCOMPARE(w.count(), count);
}

void LocalizarFormTest::moreThanTheListShows_data() {
    QTest::addColumn<int>("cds");
    QTest::addColumn<int>("songs");
    // Fewer than the list shows in each file: counted at once.
    QTest::newRow("150 CDs, 100 songs") << 150 << 100;
    // More in a file: its matches counted in parts after the list shows.
    QTest::newRow("150 CDs, 250 songs") << 150 << 250;
    QTest::newRow("250 CDs, 10 songs") << 250 << 10;
}

// The CDs and songs that hold the text: the list shows the first 200, CDs first, and the count
// says how many there are in all.
void LocalizarFormTest::moreThanTheListShows() {
    QFETCH(int, cds);
    QFETCH(int, songs);
    Collection many;
    many.artists << "Banda";
    for (int i = 0; i < cds; ++i)
        many.cds << QStringList{"Banda", QStringLiteral("Disco %1").arg(i), "N",
                                QString::number(i + 1)};
    for (int i = 0; i < songs; ++i)
        many.songs << QStringList{"Banda", "Disco 0", QStringLiteral("Canção do disco %1").arg(i)};
    Collected p(many);
    Find w;
    w.type("disco");
    const QStringList lines = w.lines();
    QCOMPARE(lines.size(), 200);
    const int cdLines = std::min(cds, 200);
    for (int line : {0, cdLines - 1})
        QCOMPARE(lines.at(line), QStringLiteral("Banda|Disco %1|%2|N|").arg(line).arg(line + 1));
    for (int line = cdLines; line < 200; line += 200 - cdLines - 1)
        QCOMPARE(lines.at(line),
                 QStringLiteral("Banda|Disco 0|1|N|Canção do disco %1").arg(line - cdLines));
    const QString total = QStringLiteral("mostrando os primeiros 200 de %1").arg(cds + songs);
    QVERIFY2(waitUntil([&] { return w.count() == total; }), qPrintable(w.count()));
}

// Changes saved elsewhere show when the user comes back to the window: an artist renamed with
// the register's cascade, a song deleted, a song added.
void LocalizarFormTest::listFollowsSavedChanges() {
    Collected p(kShelf);
    Find w;
    w.type("gil");
    QCOMPARE(w.lines(), QStringList({"João Gilberto|Chega de Saudade|1|N|"}));
    activateFrame();
    QTest::mouseClick(FormPrincipal->BitBtn1, Qt::LeftButton);  // another window, active
    QVERIFY(RunningProgram::child<TArtistaForm>() != nullptr);

    using namespace catalogue;
    cascade::rewrite(*DataModule1->CD,
                     cascade::artistRenamed(index::ititulo, "João Gilberto", "Gilberto Gil"));
    cascade::rewrite(*DataModule1->Musica,
                     cascade::artistRenamed(index::imusica, "João Gilberto", "Gilberto Gil"));
    tables::commitAll();
    w.comeBack();
    QCOMPARE(w.lines(), QStringList({"Gilberto Gil|Chega de Saudade|1|N|"}));
    w.type("desafinado");
    const QStringList song = {"Gilberto Gil|Chega de Saudade|1|N|Desafinado"};
    QCOMPARE(w.lines(), song);

    tables::Table& songs = *DataModule1->Musica;
    songs.SetIndexName(index::imusica);
    QVERIFY(songs.FindKey({"Desafinado"}));
    songs.Delete();
    tables::commitAll();
    w.comeBack();
    QCOMPARE(w.lines(), QStringList());
    QCOMPARE(w.count(), QStringLiteral("nenhum CD encontrado"));

    addRecord(&songs, {"artista", "titulo", "musica"},
              {"Gilberto Gil", "Chega de Saudade", "Desafinado"});
    tables::commitAll();
    w.comeBack();
    QCOMPARE(w.lines(), song);
}

// Enter on a line opens the register on its CD; with the register open, a double click moves
// it; a song without its CD and a CD deleted meanwhile are said so.
void LocalizarFormTest::opensTheRegisterOnALine() {
    Collected p(kShelf);
    Find w;
    w.type("ao");
    Find::key(Qt::Key_Down);
    Find::key(Qt::Key_Down);  // "Caça à Raposa"
    Find::key(Qt::Key_Return);
    QVERIFY(waitUntil([] { return RunningProgram::child<TCDForm>() != nullptr; }));
    auto* cdForm = RunningProgram::child<TCDForm>();
    QVERIFY(waitUntil([&] { return cdForm->isSetUp(); }));
    QCOMPARE(currentTitle(), QStringLiteral("Caça à Raposa"));
    QVERIFY(displaysAtRest());
    QCOMPARE(FormPrincipal->mdiArea()->activeSubWindow(), cdForm->subWindow());

    // The register open, on its songs: the song's line goes to the song's CD, on the page "CD".
    auto* pages = cdForm->findChild<QTabWidget*>("PageControl1");
    pages->setCurrentIndex(1);
    w.comeBack();
    const int coracao = 3;
    const QPoint line = w.list()->visualItemRect(w.list()->item(coracao, 0)).center();
    QTest::mouseClick(w.list()->viewport(), Qt::LeftButton, {}, line);
    QTest::mouseDClick(w.list()->viewport(), Qt::LeftButton, {}, line);
    atRest();
    QCOMPARE(currentTitle(), QStringLiteral("Clube da Esquina"));
    QCOMPARE(FormPrincipal->mdiArea()->activeSubWindow(), cdForm->subWindow());
    QCOMPARE(RunningProgram::children().size(), 2);
    QCOMPARE(pages->currentIndex(), 0);

    BoxAnswerer boxes;
    w.comeBack();
    w.list()->setFocus();
    w.list()->setCurrentCell(4, 0);  // the song whose CD is not there
    Find::key(Qt::Key_Return);
    QCOMPARE(currentTitle(), QStringLiteral("Clube da Esquina"));

    // A CD being edited in the register keeps the register where it is.
    cdForm->findChild<QAbstractButton*>("BitBtn2")->click();  // "Editar"
    QCOMPARE(DataModule1->CD->State(), tables::TableState::Edit);
    w.comeBack();
    w.list()->setFocus();
    w.list()->setCurrentCell(0, 0);
    Find::key(Qt::Key_Return);
    QCOMPARE(currentTitle(), QStringLiteral("Clube da Esquina"));
    QCOMPARE(FormPrincipal->mdiArea()->activeSubWindow(), cdForm->subWindow());
    cdForm->findChild<QAbstractButton*>("BitBtn1")->click();  // "Cancela"
    QCOMPARE(DataModule1->CD->State(), tables::TableState::Browse);

    // Deleted while the list still shows it (the window not activated since).
    w.comeBack();
    w.list()->setFocus();
    w.list()->setCurrentCell(0, 0);
    tables::Table& cds = *DataModule1->CD;
    cds.SetIndexName(catalogue::index::ititulo);
    QVERIFY(cds.FindKey({"Chega de Saudade"}));
    cds.Delete();
    tables::commitAll();
    QTest::keyClick(w.list(), Qt::Key_Return);
    QVERIFY(waitUntil([&] { return boxes.texts().size() == 3; }));
    QCOMPARE(boxes.texts(), QStringList({"O CD desta música não está cadastrado.",
                                         "Grave ou cancele o CD em edição antes de ir a outro.",
                                         "Este CD não está mais no cadastro."}));
}

QTEST_MAIN(LocalizarFormTest)
#include "tst_localizarform.moc"
