// Takes the screenshots of the README: the main frame with the index rebuild of a first start,
// the frame, the About window, the artist window, the CD window's two pages on a few CDs and
// songs, the loan checkout and return, the search, and six windows tiled then cascaded. Run it
// under Xvfb through scripts/screenshots.sh.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include "app/formprincipal.h"
#include "app/program.h"
#include "common/errorreport.h"
#include "data/datamodule.h"
#include "data/indexaform.h"
#include "musicimport/importarmusicasform.h"
#include "musicimport/lercdform.h"
#include "platform/controls/displayatrest.h"
#include "registers/cdform.h"
#include "support/collection.h"
#include "support/collectionfolder.h"
#include "support/discimage.h"
#include "support/eventloop.h"
#include "support/musicfiles.h"

namespace {
void save(QWidget* widget, const QString& path) {
    const QPixmap shot = widget->grab();
    if (!shot.save(path)) std::fprintf(stderr, "could not write %s\n", qPrintable(path));
    std::printf("%s\n", qPrintable(path));
}

// A small collection: three artists, a CD of each, the songs of the first CD in title order.
void addCollection() {
    for (const char* artist : {"Lia Torres", "Banda Maré Alta", "Quarteto Sereno"})
        addRecord(DataModule1->Artista, {"artista"}, {QString::fromUtf8(artist)});
    const QStringList cdFields = {"artista", "titulo", "numero", "aquisicao", "estilo", "retirada"};
    addRecord(DataModule1->CD, cdFields,
              {"Lia Torres", "Canções de Abril", "12", "05/03/24", "MPB", "N"});
    addRecord(DataModule1->CD, cdFields,
              {"Banda Maré Alta", "Ventos do Sul", "7", "18/11/23", "Rock", "S"});
    addRecord(DataModule1->CD, cdFields,
              {"Quarteto Sereno", "Noites de Choro", "3", "02/02/22", "Choro", "N"});
    for (const char* song : {"Manhã de sol", "Abril", "Rio das Pedras", "Última carta", "Varanda"})
        addRecord(DataModule1->Musica, {"artista", "titulo", "musica"},
                  {"Lia Torres", "Canções de Abril", QString::fromUtf8(song)});
}
template <class T>
T* control(const char* name) {
    return FormPrincipal->mdiArea()->findChild<T*>(QLatin1String(name));
}

// Lets the frame come to rest before a shot: painted once (some windows set themselves up at
// their first paint), the work queued by the last action done, every bound control showing its
// record.
void settle() {
    FormPrincipal->repaint();
    if (!loopCameRound() || !waitUntil([] { return controls::DisplayAtRest::allShown(); }))
        std::fprintf(stderr, "the frame did not come to rest\n");
}

// Runs a command that opens child windows and waits until `count` are open and at rest.
void openWindows(const std::function<void()>& command, qsizetype count = 1) {
    command();
    if (!waitUntil([count] { return FormPrincipal->mdiArea()->subWindowList().size() >= count; }))
        std::fprintf(stderr, "the window did not open\n");
    settle();
}

void closeChildren() {
    for (QMdiSubWindow* window : FormPrincipal->mdiArea()->subWindowList()) window->close();
    if (!waitUntil([] { return FormPrincipal->mdiArea()->subWindowList().isEmpty(); }))
        std::fprintf(stderr, "the windows did not close\n");
}

// The checkout with an artist picked, a title chosen and the entries typed; the return window on
// a loan; the search by artist and by song; the late loans, one late and one due in a few days.
void takeLoanAndSearchShots(const QString& out) {
    const QStringList cdFields = {"artista", "titulo", "numero", "aquisicao", "estilo", "retirada"};
    addRecord(DataModule1->CD, cdFields,
              {"Lia Torres", "Mar de Dentro", "15", "10/06/24", "MPB", "N"});
    addRecord(DataModule1->CD, cdFields,
              {"Lia Torres", "Ao Vivo no Teatro", "21", "01/09/24", "MPB", "S"});
    addRecord(DataModule1->CD, cdFields, {"Lia Torres", "Cirandas", "22", "12/10/24", "MPB", "N"});
    for (const char* song : {"Abril", "Ciranda do mar", "Maré"})
        addRecord(DataModule1->Musica, {"artista", "titulo", "musica"},
                  {"Lia Torres", "Mar de Dentro", QString::fromUtf8(song)});
    addRecord(DataModule1->Musica, {"artista", "titulo", "musica"},
              {"Quarteto Sereno", "Noites de Choro", "Abril"});
    const QStringList loanFields = {"artista",     "titulo",   "data_retirada",
                                    "responsavel", "telefone", "data_entrega"};
    addRecord(DataModule1->Retirada, loanFields,
              {"Banda Maré Alta", "Ventos do Sul", "02/12/26", "Joana Prado", "(21)9887-6655",
               "16/12/26"});
    addRecord(DataModule1->Retirada, loanFields,
              {"Lia Torres", "Ao Vivo no Teatro", "20/11/26", "Marcos Lima", "(11)3322-1100",
               "04/12/26"});

    openWindows([] { FormPrincipal->Retirada1->trigger(); });
    if (auto* chooser = control<QComboBox>("DBLookupComboBox1")) {
        const int lia = chooser->findText(QStringLiteral("Lia Torres"));
        chooser->setCurrentIndex(lia);
        emit chooser->activated(lia);
    }
    settle();
    if (auto* titles = control<QListWidget>("combo_titulo"); titles && titles->count() > 1) {
        titles->setFocus();
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                          titles->visualItemRect(titles->item(1)).center());
    }
    const std::pair<const char*, const char*> entries[] = {{"DBEdit1", "131226"},
                                                           {"DBEdit2", "Paula Mendes"},
                                                           {"DBEdit3", "(31)3555-0199"},
                                                           {"DBEdit4", "271226"}};
    for (const auto& [name, text] : entries)
        if (auto* edit = control<QLineEdit>(name)) {
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_Home);
            QTest::keyClicks(edit, QString::fromUtf8(text));
        }
    settle();
    save(FormPrincipal, out + QStringLiteral("/retirada.png"));
    closeChildren();

    openWindows([] { FormPrincipal->Retorno1->trigger(); });
    save(FormPrincipal, out + QStringLiteral("/retorno.png"));
    closeChildren();

    openWindows([] { FormPrincipal->Pesquisa1->trigger(); });
    auto* text = control<QLineEdit>("texto");
    auto* ok = control<QAbstractButton>("BitBtn1");
    if (text && ok) {
        QTest::keyClicks(text, QStringLiteral("lia torres"));
        QTest::mouseClick(ok, Qt::LeftButton);
        settle();
        save(FormPrincipal, out + QStringLiteral("/pesquisa-artista.png"));
        if (auto* song = control<QAbstractButton>("chk3")) QTest::mouseClick(song, Qt::LeftButton);
        text->selectAll();
        QTest::keyClicks(text, QStringLiteral("Abril"));
        QTest::mouseClick(ok, Qt::LeftButton);
        settle();
        save(FormPrincipal, out + QStringLiteral("/pesquisa-musica.png"));
    }
    closeChildren();

    openWindows([] { FormPrincipal->Atrasados1->trigger(); });
    // The status line counts when the program's loop waits for input, which a loop driven by
    // processEvents() never does: one turn of a loop that may wait.
    QEventLoop wait;
    QTimer::singleShot(0, &wait, &QEventLoop::quit);
    wait.exec();
    save(FormPrincipal, out + QStringLiteral("/atrasadosform.png"));
    closeChildren();

    openWindows([] { FormPrincipal->Localizar1->trigger(); });
    if (auto* text = control<QLineEdit>("texto")) {
        QTest::keyClicks(text, QStringLiteral("mar"));
        settle();
    }
    save(FormPrincipal, out + QStringLiteral("/localizarform.png"));
    closeChildren();

    // The song import, on a folder of music files written here: two albums, one of them on two
    // discs, and a CD the collection has already.
    QTemporaryDir music;
    using testmusic::Kind;
    const struct {
        const char* path;
        Kind kind;
        testmusic::Tags tags;
    } files[] = {
        {"Elis/01.mp3",
         Kind::Mp3,
         {{}, "Elis Regina", "Falso Brilhante", "Como Nossos Pais", "MPB", 1}},
        {"Elis/02.mp3", Kind::Mp3, {{}, "Elis Regina", "Falso Brilhante", "Fascinação", "MPB", 2}},
        {"Elis/03.mp3",
         Kind::Mp3,
         {{}, "Elis Regina", "Falso Brilhante", "Velha Roupa Colorida", "MPB", 3}},
        {"Caetano/CD1/01.flac",
         Kind::Flac,
         {{}, "Caetano Veloso", "Livro", "Os Passistas", "MPB", 1, 0, 1}},
        {"Caetano/CD2/01.flac",
         Kind::Flac,
         {{}, "Caetano Veloso", "Livro", "Livros", "MPB", 1, 0, 2}},
        {"Gil/01.ogg", Kind::OggVorbis, {{}, "Gilberto Gil", "Refazenda", "Ela", "MPB", 1}},
    };
    for (const auto& file : files) {
        const QString path = music.filePath(QString::fromUtf8(file.path));
        QDir().mkpath(QFileInfo(path).absolutePath());
        testmusic::writeTaggedFile(path, file.kind, file.tags);
    }
    openWindows([] { FormPrincipal->ImportarMusicas1->trigger(); });
    if (auto* form = qobject_cast<TImportarMusicasForm*>(
            common::formOf(FormPrincipal->mdiArea()->activeSubWindow()))) {
        control<QLineEdit>("pasta")->setText(music.path());
        form->readFolder(music.path());
        while (form->reading()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        settle();
    }
    save(FormPrincipal, out + QStringLiteral("/importarmusicasform.png"));
    closeChildren();

    // "Ler CD" on a disc image with CD-Text, as a drive gives it.
    QTemporaryDir disc;
    const QString image = discimage::write(
        disc.path(), QStringLiteral("disco"),
        QStringLiteral("GENRE \"MPB\"\nPERFORMER \"Milton Nascimento\"\nTITLE \"Minas\"\n"),
        {"AUDIO", "AUDIO", "AUDIO", "AUDIO"}, {0, 150, 300, 450},
        {"Minas", "Fé Cega, Faca Amolada", "Beijo Partido", "Saudade dos Aviões da Panair"}, 600);
    qputenv("SONORELO_CD", image.toUtf8());
    openWindows([] { FormPrincipal->LerCD1->trigger(); });
    if (auto* form = qobject_cast<TLerCDForm*>(
            common::formOf(FormPrincipal->mdiArea()->activeSubWindow()))) {
        QTest::mouseClick(control<QPushButton>("LerDisco"), Qt::LeftButton);
        while (form->busy()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        settle();
    }
    save(FormPrincipal, out + QStringLiteral("/lercdform.png"));
    closeChildren();
}

// Six windows tiled one above another, where each scrolls its form, then cascaded: each back
// at its design size, every title bar inside the frame.
void takeArrangementShots(const QString& out) {
    openWindows(
        [] {
            for (QToolButton* button :
                 {FormPrincipal->BitBtn1, FormPrincipal->BitBtn2, FormPrincipal->BitBtn3,
                  FormPrincipal->BitBtn4, FormPrincipal->BitBtn10, FormPrincipal->BitBtn11})
                QTest::mouseClick(button, Qt::LeftButton);
        },
        6);
    FormPrincipal->LadoaLado1->trigger();
    settle();
    save(FormPrincipal, out + QStringLiteral("/janelas-lado-a-lado.png"));
    FormPrincipal->Janela1->trigger();
    settle();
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
        // The preview is modal: it is shot from a timer that looks for it once it is shown.
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&poll, file] {
            QWidget* preview = QApplication::activeModalWidget();
            if (!preview || !preview->isVisible()) return;
            poll.stop();
            if (!loopCameRound()) std::fprintf(stderr, "the preview did not come to rest\n");
            save(preview, file + QStringLiteral(".png"));
            if (auto* fit = preview->findChild<QAbstractButton*>(QStringLiteral("BitBtn3"))) {
                fit->click();
                if (!loopCameRound()) std::fprintf(stderr, "the preview did not come to rest\n");
                save(preview, file + QStringLiteral("-pagina.png"));
            }
            preview->close();
        });
        poll.start();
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
    // The loans' dates below are late or due counted from this day, whatever day the shots are
    // taken.
    qputenv("SONORELO_HOJE", "2026-12-13");
    CollectionFolder folder;
    QFile::copy(helpFile, QStringLiteral("sonor95.hlp"));

    Program::initialize();
    Program::showMainForm();
    if (!QTest::qWaitForWindowExposed(FormPrincipal))
        std::fprintf(stderr, "the frame was not shown\n");
    // A first start: the rebuild window is open, its bar still empty.
    save(FormPrincipal, out + QStringLiteral("/frame-first-start.png"));
    QPointer<Tindexaform> rebuild = FormPrincipal->mdiArea()->findChild<Tindexaform*>();
    if (!waitUntil([&] { return rebuild.isNull(); }, 60000))
        std::fprintf(stderr, "the index rebuild did not end\n");
    settle();
    save(FormPrincipal, out + QStringLiteral("/frame.png"));

    openWindows([] { FormPrincipal->Sobre1->trigger(); });
    save(FormPrincipal, out + QStringLiteral("/about.png"));
    FormPrincipal->mdiArea()->closeAllSubWindows();

    // The artist window on a few artists, the first in alphabetical order shown.
    for (const char* name :
         {"Paulinho da Viola", "Clara Nunes", "Elis Regina", "Adoniran Barbosa"}) {
        addRecord(DataModule1->Artista, {"artista"}, {QString::fromUtf8(name)});
    }
    openWindows([] { FormPrincipal->Artista1->trigger(); });
    save(FormPrincipal, out + QStringLiteral("/artista.png"));

    closeChildren();

    addCollection();
    // Active, as under a desktop's window manager: the song page is read when the focus enters it.
    QApplication::setActiveWindow(FormPrincipal);
    openWindows([] { FormPrincipal->CD1->trigger(); });
    save(FormPrincipal, out + QStringLiteral("/cd.png"));
    if (auto* pages =
            FormPrincipal->mdiArea()->findChild<QTabWidget*>(QStringLiteral("PageControl1")))
        pages->setCurrentIndex(1);
    settle();
    save(FormPrincipal, out + QStringLiteral("/cd-musicas.png"));

    closeChildren();
    takeLoanAndSearchShots(out);
    takeArrangementShots(out);
    takeListingShots(out);

    Program::shutdown();
    return 0;
}
