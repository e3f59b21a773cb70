// "Importar músicas de arquivos", opened from the frame's menu on a folder of music files that
// the test writes: what the grid proposes, corrections and ticks, the import, and a reading
// cancelled half-way.
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QTableWidget>
#include <QTemporaryDir>

#include "musicimport/importarmusicasform.h"
#include "support/boxes.h"
#include "support/childwindow.h"
#include "support/musicfiles.h"
#include "support/tablelines.h"
#include "support/unreadable.h"

using namespace window;
using testmusic::Kind;

namespace {

// The import window, opened by its menu item.
class Import {
  public:
    Import() {
        activateFrame();
        FormPrincipal->ImportarMusicas1->trigger();
        form = RunningProgram::child<TImportarMusicasForm>();
        if (!form) qFatal("the window did not open");
        atRest();
    }
    template <class Control>
    Control* control(const char* name) const {
        return form->findChild<Control*>(QLatin1String(name));
    }
    QTableWidget* grid() const { return control<QTableWidget>("propostas"); }
    QString said() const { return control<QLabel>("situacao")->text(); }
    // Each line, its cells joined by "|", the tick as "x" or " ".
    QStringList lines() const {
        QStringList all = tableLines(grid());
        for (int row = 0; row < all.size(); ++row)
            all[row] = (grid()->item(row, 0)->checkState() == Qt::Checked ? "x" : " ") + all[row];
        return all;
    }
    QStringList songs() const {
        QStringList all;
        auto* list = control<QListWidget>("musicas");
        for (int row = 0; row < list->count(); ++row) all << list->item(row)->text();
        return all;
    }
    // Types the folder and presses Enter, then waits for the reading to end.
    void read(const QString& folder) const {
        auto* path = control<QLineEdit>("pasta");
        path->setFocus();
        path->setText(folder);
        QTest::keyClick(path, Qt::Key_Return);
        if (!waitUntil([this] { return !form->reading(); })) qFatal("the reading did not end");
        atRest();
    }

    QPointer<TImportarMusicasForm> form;
};

void write(const QString& path, Kind kind, const testmusic::Tags& tags) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!testmusic::writeTaggedFile(path, kind, tags))
        qFatal("could not write %s", qPrintable(path));
}

// A folder as a collector's might be: an album with accents, the two discs of another, one CD
// that is in the collection lacking a song of it and one that is there without songs, a damaged
// file.
void writeMusic(const QString& root) {
    write(root + "/Elis/01.mp3", Kind::Mp3,
          {{}, "Elis Regina", "Falso Brilhante", "Como Nossos Pais", "MPB", 1});
    write(root + "/Elis/02.mp3", Kind::Mp3,
          {{}, "Elis Regina", "Falso Brilhante", "Fascinação", "MPB", 2});
    write(root + "/Caetano/CD2/01.flac", Kind::Flac,
          {{}, "Caetano Veloso", "Livro", "Não Enche", "Rock", 1, 0, 2});
    write(root + "/Caetano/CD1/01.ogg", Kind::OggVorbis,
          {{}, "Caetano Veloso", "Livro", "Os Passistas", "Rock", 1, 0, 1});
    write(root + "/Gil/01.m4a", Kind::M4a, {{}, "Gilberto Gil", "Refazenda", "Ela", {}, 1});
    write(root + "/Chico/01.opus", Kind::Opus,
          {{}, "Chico Buarque", "Construção", "Deus lhe Pague", {}, 1});
    QDir().mkpath(root + "/Ruim");
    QFile damaged(root + "/Ruim/quebrado.mp3");
    damaged.open(QIODevice::WriteOnly);
    damaged.write("isto não é música");
}

const Collection kShelf = {
    {"Gilberto Gil", "Chico Buarque"},
    {{"Gilberto Gil", "Refazenda", "N", "5"}, {"Chico Buarque", "Construção", "S", "9"}},
    {{"Chico Buarque", "Construção", "Cotidiano"}},
    {}};

}  // namespace

class ImportarMusicasFormTest : public QObject {
    Q_OBJECT
  private slots:
    void proposesAndImports();
    void refusesACdWithoutArtist();
    void cancelledHalfWay();
    void anIncompleteCdIsProposedUnticked();
    void closingWhileAFileHoldsTheReading();
};

void ImportarMusicasFormTest::proposesAndImports() {
    Collected p(kShelf);
    QTemporaryDir music;
    writeMusic(music.path());
    Import w;
    QCOMPARE(w.form->subWindow()->windowTitle(), QStringLiteral("Importar músicas de arquivos"));
    QVERIFY(!FormPrincipal->ImportarMusicas1->isEnabled());
    QCOMPARE(focusedName(), QStringLiteral("pasta"));
    w.read(music.path());
    QCOMPARE(w.said(), QStringLiteral("4 CDs propostos, de 7 arquivos de música; 1 não pôde ser "
                                      "lido (veja a dica)."));
    QVERIFY(w.control<QLabel>("situacao")->toolTip().contains("quebrado.mp3"));
    QCOMPARE(w.lines(),
             (QStringList{"x|Caetano Veloso|Livro|Rock|||2|novo; 2 discos reunidos em um CD",
                          "x|Chico Buarque|Construção||||1|já está na coleção sem 1 destas "
                          "músicas: recebe-a",
                          "x|Elis Regina|Falso Brilhante|MPB|||2|novo",
                          "x|Gilberto Gil|Refazenda||||1|já está na coleção, sem músicas: "
                          "recebe estas"}));
    QCOMPARE(w.songs(), (QStringList{"1. Os Passistas", "2. Não Enche"}));
    // The view knows of every line: each is on the screen, not only in the grid's items.
    QCOMPARE(w.grid()->verticalHeader()->count(), 4);
    QVERIFY(w.grid()->visualItemRect(w.grid()->item(3, 1)).isValid());

    // The user corrects the style of the first CD, gives the second its number and unticks
    // Elis with the space bar.
    w.grid()->item(0, 3)->setText("MPB");
    w.grid()->setFocus();
    w.grid()->setCurrentCell(2, 1);
    QTest::keyClick(w.grid(), Qt::Key_Space);
    QCOMPARE(w.songs(), (QStringList{"1. Como Nossos Pais", "2. Fascinação"}));
    w.grid()->item(0, 4)->setText("77");
    BoxAnswerer boxes;
    QTest::mouseClick(w.control<QPushButton>("Importar"), Qt::LeftButton);
    QVERIFY(waitUntil([&] { return !boxes.seen().isEmpty(); }));
    QCOMPARE(boxes.texts(),
             QStringList{"Importados: 1 CD e 4 músicas, com 1 artista novo. 1 CD que já estava na "
                         "coleção recebeu as músicas que lhe faltavam."});
    atRest();
    QCOMPARE(records("CD.db", {"artista", "titulo", "estilo", "retirada", "numero"}),
             (QStringList{"Gilberto Gil|Refazenda||N|5", "Chico Buarque|Construção||S|9",
                          "Caetano Veloso|Livro|MPB|N|77"}));
    QCOMPARE(
        records("Musica.db", {"artista", "titulo", "musica"}),
        (QStringList{"Chico Buarque|Construção|Cotidiano", "Caetano Veloso|Livro|Os Passistas",
                     "Caetano Veloso|Livro|Não Enche", "Chico Buarque|Construção|Deus lhe Pague",
                     "Gilberto Gil|Refazenda|Ela"}));
    QCOMPARE(records("Artista.DB", {"artista"}),
             (QStringList{"Gilberto Gil", "Chico Buarque", "Caetano Veloso"}));
    // The grid shows the collection as it now is.
    QCOMPARE(w.lines().join('\n'),
             QStringList({" |Caetano Veloso|Livro|MPB|77||2|já está na coleção com músicas; "
                          "2 discos reunidos em um CD",
                          " |Chico Buarque|Construção||||1|já está na coleção com músicas",
                          " |Elis Regina|Falso Brilhante|MPB|||2|novo",
                          " |Gilberto Gil|Refazenda||||1|já está na coleção com músicas"})
                 .join('\n'));
    w.form->subWindow()->close();
    QVERIFY(waitUntil([&] { return w.form.isNull(); }));
    QVERIFY(FormPrincipal->ImportarMusicas1->isEnabled());
}

void ImportarMusicasFormTest::refusesACdWithoutArtist() {
    Collected p;
    QTemporaryDir music;
    write(music.path() + "/Soltas/faixa.wav", Kind::Wav, {{}, {}, "Sem Dono", "Uma", {}, 1});
    Import w;
    w.read(music.path());
    QCOMPARE(w.lines().size(), 1);
    // The artist came from the folder above; the user clears it.
    w.grid()->item(0, 1)->setText("");
    BoxAnswerer boxes;
    QTest::mouseClick(w.control<QPushButton>("Importar"), Qt::LeftButton);
    QVERIFY(waitUntil([&] { return !boxes.seen().isEmpty(); }));
    QCOMPARE(boxes.texts(),
             QStringList{"O CD \"Sem Dono\" não tem artista: digite-o. Nada foi importado."});
    atRest();
    QCOMPARE(records("CD.db", {"titulo"}), QStringList());
}

void ImportarMusicasFormTest::cancelledHalfWay() {
    Collected p;
    QTemporaryDir music;
    for (int i = 1; i <= 40; ++i)
        write(music.path() + QStringLiteral("/A/%1.mp3").arg(i, 2, 10, QLatin1Char('0')), Kind::Mp3,
              {{}, "Artista", "Álbum", QStringLiteral("Faixa %1").arg(i), {}, i});
    Import w;
    // The worker stops after its 10th file until the user has pressed "Cancelar".
    QSemaphore atTenth, pressed;
    w.form->setReadHook([&](int done) {
        if (done != 10) return;
        atTenth.release();
        pressed.acquire();
    });
    auto* path = w.control<QLineEdit>("pasta");
    path->setText(music.path());
    QTest::mouseClick(w.control<QPushButton>("Ler"), Qt::LeftButton);
    QVERIFY(waitUntil([&] { return atTenth.available() > 0; }));
    QVERIFY(w.control<QPushButton>("Cancelar")->isVisible());
    QVERIFY(!w.control<QPushButton>("Ler")->isEnabled());
    QTest::mouseClick(w.control<QPushButton>("Cancelar"), Qt::LeftButton);
    pressed.release();
    QVERIFY(waitUntil([&] { return !w.form->reading(); }));
    atRest();
    QCOMPARE(w.said(), QStringLiteral("Leitura cancelada; nada foi proposto."));
    QCOMPARE(w.lines(), QStringList());
    QVERIFY(!w.control<QPushButton>("Importar")->isEnabled());
    QVERIFY(!w.control<QPushButton>("Cancelar")->isVisible());
    // Read again, it proposes the whole album.
    w.form->setReadHook({});
    w.read(music.path());
    QCOMPARE(w.lines(), QStringList{"x|Artista|Álbum||||40|novo"});
}

// A CD with a file that cannot be read says so and is not ticked; ticked knowingly, it goes in
// without the file. A folder that cannot be read is counted and named. A reading cancelled
// afterwards leaves no tip of the one before.
void ImportarMusicasFormTest::anIncompleteCdIsProposedUnticked() {
    Collected p;
    QTemporaryDir music;
    write(music.path() + "/Elis/01.mp3", Kind::Mp3,
          {{}, "Elis Regina", "Falso Brilhante", "Como Nossos Pais", {}, 1});
    QFile damaged(music.path() + "/Elis/02.mp3");
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write("isto não é música");
    damaged.close();
    write(music.path() + "/Trancada/01.mp3", Kind::Mp3, {{}, "Gal Costa", "Fa-Tal", "Um", {}, 1});
    Import w;
    {
        const unreadable::Unreadable locked(music.path() + "/Trancada");
        w.read(music.path());
    }
    QCOMPARE(w.said(), QStringLiteral("1 CD proposto, de 2 arquivos de música; 1 não pôde ser "
                                      "lido; 1 pasta ou arquivo ficou de fora (veja a dica)."));
    QCOMPARE(w.control<QLabel>("situacao")->toolTip(),
             "O arquivo 02.mp3 não pôde ser lido como música.\nA pasta " + music.path() +
                 "/Trancada não pôde ser lida.");
    QCOMPARE(w.lines(), QStringList{" |Elis Regina|Falso Brilhante||||1|novo; incompleto: 02.mp3 "
                                    "não pôde ser lido"});
    w.grid()->setFocus();
    QTest::keyClick(w.grid(), Qt::Key_Space);
    BoxAnswerer boxes;
    QTest::mouseClick(w.control<QPushButton>("Importar"), Qt::LeftButton);
    QVERIFY(waitUntil([&] { return !boxes.seen().isEmpty(); }));
    QCOMPARE(boxes.texts(), QStringList{"Importados: 1 CD e 1 música, com 1 artista novo."});
    atRest();
    QCOMPARE(records("Musica.db", {"musica"}), QStringList{"Como Nossos Pais"});

    // Read again and cancelled at its first file: nothing is proposed, and no tip is left over.
    QSemaphore atFirst, pressed;
    w.form->setReadHook([&](int done) {
        if (done != 1) return;
        atFirst.release();
        pressed.acquire();
    });
    QTest::mouseClick(w.control<QPushButton>("Ler"), Qt::LeftButton);
    QVERIFY(waitUntil([&] { return atFirst.available() > 0; }));
    QTest::mouseClick(w.control<QPushButton>("Cancelar"), Qt::LeftButton);
    pressed.release();
    QVERIFY(waitUntil([&] { return !w.form->reading(); }));
    atRest();
    QCOMPARE(w.said(), QStringLiteral("Leitura cancelada; nada foi proposto."));
    QCOMPARE(w.control<QLabel>("situacao")->toolTip(), QString());
    QCOMPARE(w.grid()->rowCount(), 0);
}

// A file whose reading does not end (here the worker is held at its first file) does not hold
// the window: it closes at once, and the reading, let go later, ends without a word.
void ImportarMusicasFormTest::closingWhileAFileHoldsTheReading() {
    Collected p;
    QTemporaryDir music;
    write(music.path() + "/A/01.mp3", Kind::Mp3, {{}, "Artista", "Álbum", "Um", {}, 1});
    write(music.path() + "/A/02.mp3", Kind::Mp3, {{}, "Artista", "Álbum", "Dois", {}, 2});
    Import w;
    auto held = std::make_shared<QSemaphore>();
    auto atFirst = std::make_shared<QSemaphore>();
    w.form->setReadHook([held, atFirst](int done) {
        if (done != 1) return;
        atFirst->release();
        held->acquire();
    });
    w.control<QLineEdit>("pasta")->setText(music.path());
    QTest::mouseClick(w.control<QPushButton>("Ler"), Qt::LeftButton);
    QVERIFY(waitUntil([&] { return atFirst->available() > 0; }));
    QCOMPARE(TImportarMusicasForm::threadsRunning(), 1);
    BoxAnswerer boxes;
    w.form->subWindow()->close();
    QVERIFY(waitUntil([&] { return w.form.isNull(); }));
    QVERIFY(FormPrincipal->ImportarMusicas1->isEnabled());
    held->release();
    QVERIFY(waitUntil([] { return TImportarMusicasForm::threadsRunning() == 0; }));
    atRest();
    QCOMPARE(boxes.seen().size(), 0);
}

QTEST_MAIN(ImportarMusicasFormTest)
#include "tst_importarmusicasform.moc"
