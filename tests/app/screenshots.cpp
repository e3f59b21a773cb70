// Takes the screenshots of the README: the main frame with the index rebuild of a first start,
// the frame, the About window, the artist window, the CD window's two pages on a few CDs and
// songs, the loan checkout and return, the search, and six windows tiled then cascaded. Run it
// under Xvfb through scripts/screenshots.sh.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QDir>
#include <QFile>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QTest>
#include <cstdio>

#include "app/formprincipal.h"
#include "app/program.h"
#include "common/errorreport.h"
#include "data/datamodule.h"
#include "data/indexaform.h"
#include "registers/cdform.h"
#include "support/collectionfolder.h"

namespace {
void save(QWidget* widget, const QString& path) {
    const QPixmap shot = widget->grab();
    if (!shot.save(path)) std::fprintf(stderr, "could not write %s\n", qPrintable(path));
    std::printf("%s\n", qPrintable(path));
}

void add(tables::Table* table, const QStringList& fields, const QStringList& values) {
    table->Append();
    for (qsizetype i = 0; i < fields.size(); ++i)
        table->FieldByName(fields[i]).SetAsString(values[i]);
    table->Post();
}

// A small collection: three artists, a CD of each, the songs of the first CD in title order.
void addCollection() {
    for (const char* artist : {"Lia Torres", "Banda Maré Alta", "Quarteto Sereno"})
        add(DataModule1->Artista, {"artista"}, {QString::fromUtf8(artist)});
    const QStringList cdFields = {"artista", "titulo", "numero", "aquisicao", "estilo", "retirada"};
    add(DataModule1->CD, cdFields,
        {"Lia Torres", "Canções de Abril", "12", "05/03/24", "MPB", "N"});
    add(DataModule1->CD, cdFields,
        {"Banda Maré Alta", "Ventos do Sul", "7", "18/11/23", "Rock", "S"});
    add(DataModule1->CD, cdFields,
        {"Quarteto Sereno", "Noites de Choro", "3", "02/02/22", "Choro", "N"});
    for (const char* song : {"Manhã de sol", "Abril", "Rio das Pedras", "Última carta", "Varanda"})
        add(DataModule1->Musica, {"artista", "titulo", "musica"},
            {"Lia Torres", "Canções de Abril", QString::fromUtf8(song)});
}
template <class T>
T* control(const char* name) {
    return FormPrincipal->mdiArea()->findChild<T*>(QLatin1String(name));
}

void closeChildren() {
    for (QMdiSubWindow* window : FormPrincipal->mdiArea()->subWindowList()) window->close();
    QTest::qWait(100);
}

// The checkout with an artist picked, a title chosen and the entries typed; the return window on
// a loan; the search by artist and by song.
void takeLoanAndSearchShots(const QString& out) {
    const QStringList cdFields = {"artista", "titulo", "numero", "aquisicao", "estilo", "retirada"};
    add(DataModule1->CD, cdFields, {"Lia Torres", "Mar de Dentro", "15", "10/06/24", "MPB", "N"});
    add(DataModule1->CD, cdFields, {"Lia Torres", "Ao Vivo no Teatro", "21", "01/09/24", "MPB", "S"});
    add(DataModule1->CD, cdFields, {"Lia Torres", "Cirandas", "22", "12/10/24", "MPB", "N"});
    for (const char* song : {"Abril", "Ciranda do mar", "Maré"})
        add(DataModule1->Musica, {"artista", "titulo", "musica"},
            {"Lia Torres", "Mar de Dentro", QString::fromUtf8(song)});
    add(DataModule1->Musica, {"artista", "titulo", "musica"},
        {"Quarteto Sereno", "Noites de Choro", "Abril"});
    const QStringList loanFields = {"artista", "titulo", "data_retirada", "responsavel", "telefone",
                                    "data_entrega"};
    add(DataModule1->Retirada, loanFields,
        {"Banda Maré Alta", "Ventos do Sul", "02/12/26", "Joana Prado", "(21)9887-6655", "16/12/26"});
    add(DataModule1->Retirada, loanFields,
        {"Lia Torres", "Ao Vivo no Teatro", "20/11/26", "Marcos Lima", "(11)3322-1100", "04/12/26"});

    FormPrincipal->Retirada1->trigger();
    QTest::qWait(200);
    if (auto* chooser = control<QComboBox>("DBLookupComboBox1")) {
        const int lia = chooser->findText(QStringLiteral("Lia Torres"));
        chooser->setCurrentIndex(lia);
        emit chooser->activated(lia);
    }
    QTest::qWait(50);
    if (auto* titles = control<QListWidget>("combo_titulo"); titles && titles->count() > 1) {
        titles->setFocus();
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                          titles->visualItemRect(titles->item(1)).center());
    }
    const std::pair<const char*, const char*> entries[] = {
        {"DBEdit1", "131226"}, {"DBEdit2", "Paula Mendes"}, {"DBEdit3", "(31)3555-0199"},
        {"DBEdit4", "271226"}};
    for (const auto& [name, text] : entries)
        if (auto* edit = control<QLineEdit>(name)) {
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_Home);
            QTest::keyClicks(edit, QString::fromUtf8(text));
        }
    QTest::qWait(100);
    save(FormPrincipal, out + QStringLiteral("/retirada.png"));
    closeChildren();

    FormPrincipal->Retorno1->trigger();
    QTest::qWait(200);
    save(FormPrincipal, out + QStringLiteral("/retorno.png"));
    closeChildren();

    FormPrincipal->Pesquisa1->trigger();
    QTest::qWait(200);
    auto* text = control<QLineEdit>("texto");
    auto* ok = control<QAbstractButton>("BitBtn1");
    if (text && ok) {
        QTest::keyClicks(text, QStringLiteral("lia torres"));
        QTest::mouseClick(ok, Qt::LeftButton);
        QTest::qWait(100);
        save(FormPrincipal, out + QStringLiteral("/pesquisa-artista.png"));
        if (auto* song = control<QAbstractButton>("chk3")) QTest::mouseClick(song, Qt::LeftButton);
        text->selectAll();
        QTest::keyClicks(text, QStringLiteral("Abril"));
        QTest::mouseClick(ok, Qt::LeftButton);
        QTest::qWait(100);
        save(FormPrincipal, out + QStringLiteral("/pesquisa-musica.png"));
    }
    closeChildren();
}

// Six windows tiled one above another, where each scrolls its form, then cascaded: each back
// at its design size, every title bar inside the frame.
void takeArrangementShots(const QString& out) {
    for (QToolButton* button :
         {FormPrincipal->BitBtn1, FormPrincipal->BitBtn2, FormPrincipal->BitBtn3,
          FormPrincipal->BitBtn4, FormPrincipal->BitBtn10, FormPrincipal->BitBtn11})
        QTest::mouseClick(button, Qt::LeftButton);
    QTest::qWait(200);
    FormPrincipal->LadoaLado1->trigger();
    QTest::qWait(100);
    save(FormPrincipal, out + QStringLiteral("/janelas-lado-a-lado.png"));
    FormPrincipal->Janela1->trigger();
    QTest::qWait(100);
    save(FormPrincipal, out + QStringLiteral("/janelas-cascata.png"));
    closeChildren();
}

// The preview window of each listing, as it opens (maximised, at zoom 100), and fitted to the
// page.
void takeListingShots(const QString& out) {
    const std::pair<QAction*, const char*> listings[] = {
        {FormPrincipal->CD2, "relatorio-cds"},
        {FormPrincipal->Retirada2, "relatorio-retiradas"},
        {FormPrincipal->Msica1, "relatorio-musicas"},
    };
    for (const auto& [command, name] : listings) {
        const QString file = out + QStringLiteral("/") + QLatin1String(name);
        QTimer::singleShot(300, [file] {
            QWidget* preview = QApplication::activeModalWidget();
            if (!preview) return;
            save(preview, file + QStringLiteral(".png"));
            if (auto* fit = preview->findChild<QAbstractButton*>(QStringLiteral("BitBtn3"))) {
                fit->click();
                QTest::qWait(100);
                save(preview, file + QStringLiteral("-pagina.png"));
            }
            preview->close();
        });
        command->trigger();
    }
}

}  // namespace

int main(int argc, char** argv) {
    common::Application app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: sonorelo-screenshots OUTDIR HELPFILE\n");
        return 2;
    }
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const QString helpFile = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    QDir().mkpath(out);
    CollectionFolder folder;
    QFile::copy(helpFile, QStringLiteral("sonor95.hlp"));

    Program::initialize();
    Program::showMainForm();
    if (!QTest::qWaitForWindowExposed(FormPrincipal)) std::fprintf(stderr, "the frame was not shown\n");
    // A first start: the rebuild window is open, its bar still empty.
    save(FormPrincipal, out + QStringLiteral("/frame-first-start.png"));
    QPointer<Tindexaform> rebuild = FormPrincipal->mdiArea()->findChild<Tindexaform*>();
    while (rebuild) QTest::qWait(20);
    QTest::qWait(100);
    save(FormPrincipal, out + QStringLiteral("/frame.png"));

    FormPrincipal->Sobre1->trigger();
    QTest::qWait(200);
    save(FormPrincipal, out + QStringLiteral("/about.png"));
    FormPrincipal->mdiArea()->closeAllSubWindows();

    // The artist window on a few artists, the first in alphabetical order shown.
    for (const char* name :
         {"Paulinho da Viola", "Clara Nunes", "Elis Regina", "Adoniran Barbosa"}) {
        DataModule1->Artista->Append();
        DataModule1->ArtistaArtista->SetAsString(QString::fromUtf8(name));
        DataModule1->Artista->Post();
    }
    FormPrincipal->Artista1->trigger();
    QTest::qWait(200);
    save(FormPrincipal, out + QStringLiteral("/artista.png"));

    for (QMdiSubWindow* window : FormPrincipal->mdiArea()->subWindowList()) window->close();
    QTest::qWait(100);

    addCollection();
    // Active, as under a desktop's window manager: the song page is read when the focus enters it.
    QApplication::setActiveWindow(FormPrincipal);
    FormPrincipal->CD1->trigger();
    QTest::qWait(200);
    save(FormPrincipal, out + QStringLiteral("/cd.png"));
    if (auto* pages =
            FormPrincipal->mdiArea()->findChild<QTabWidget*>(QStringLiteral("PageControl1")))
        pages->setCurrentIndex(1);
    QTest::qWait(200);
    save(FormPrincipal, out + QStringLiteral("/cd-musicas.png"));

    for (QMdiSubWindow* window : FormPrincipal->mdiArea()->subWindowList()) window->close();
    QTest::qWait(100);
    takeLoanAndSearchShots(out);
    takeArrangementShots(out);
    takeListingShots(out);

    Program::shutdown();
    return 0;
}
