// "Ler CD", opened from the frame's menu on disc images the test writes (SONORELO_CD names one
// as the drive) and a MusicBrainz on 127.0.0.1 answering by hand: the CD-Text proposed, the
// releases of a disc without it to pick from, each problem said once and nothing written.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include "musicimport/lercdform.h"
#include "support/boxes.h"
#include "support/childwindow.h"
#include "support/discimage.h"
#include "support/fakemusicbrainz.h"
#include "support/tablelines.h"

using namespace window;

namespace {

// The window, opened by its menu item.
class ReadCd {
  public:
    // Brings the main frame forward, then opens the window through its LerCD1 menu action rather
    // than by constructing it. If no TLerCDForm child appears, qFatal stops the whole run, so no
    // test goes on with a null form. atRest() runs before the constructor returns, so each test
    // starts from a window that has finished opening.
    ReadCd() {
        activateFrame();
        FormPrincipal->LerCD1->trigger();
        form = RunningProgram::child<TLerCDForm>();
        if (!form) qFatal("the window did not open");
        atRest();
    }
    // Looks up a child of the form by object name and type. findChild returns null when no such
    // child exists, and the callers below dereference the result at once, so every name passed in
    // must exist in the form with that type.
    template <class Control>
    Control* control(const char* name) const {
        return form->findChild<Control*>(QLatin1String(name));
    }
    QString said() const { return control<QLabel>("situacao")->text(); }
    // Each row of the "propostas" table comes back as one string from tableLines. Its columns are
    // an empty first cell, then artist, title, style, two empty cells, the track count and the
    // state, as in "|Caetano Veloso|Canção do Mar|MPB|||3|novo".
    QStringList lines() const { return tableLines(control<QTableWidget>("propostas")); }
    // Collects the text of every row of the named list widget, top to bottom, so a test can
    // compare the whole list at once.
    QStringList items(const char* list) const {
        QStringList all;
        auto* widget = control<QListWidget>(list);
        for (int row = 0; row < widget->count(); ++row) all << widget->item(row)->text();
        return all;
    }
    // Clicks "Ler o disco" and waits until the disc is read and looked up.
    void read() const {
        // Waits up to 20000 ms for busy() to turn false. A reading that never ends calls qFatal
        // and stops the whole run, not just this test. Because of that wait,
        // closingWhileTheDiscBlocks clicks the button itself instead of calling read().
        QTest::mouseClick(control<QPushButton>("LerDisco"), Qt::LeftButton);
        if (!waitUntil([this] { return !form->busy(); }, 20000)) qFatal("the reading did not end");
        atRest();
    }

    // A QPointer becomes null once the form is deleted, which is how closingWhileTheDiscBlocks
    // sees that the window has really gone.
    QPointer<TLerCDForm> form;
};

// The cue-sheet header used as the CD-Text of the "comtexto" image. Its PERFORMER, TITLE and GENRE
// reappear as the artist, title and style of the proposed line.
const QString kAlbum =
    QStringLiteral("GENRE \"MPB\"\nPERFORMER \"Caetano Veloso\"\nTITLE \"Canção do Mar\"\n");

// A disc-id answer holding two releases. The first joins two artist credits with the joinphrase "
// & " and carries the genre "mpb". The second has no genre and a year-only date, so its proposed
// style is left empty.
const QByteArray kTwoReleases = R"json({"releases": [
  {"id": "r1", "title": "Tropicália 2", "date": "1993-08", "country": "BR",
   "artist-credit": [{"name": "Caetano Veloso", "joinphrase": " & "},
                     {"name": "Gilberto Gil", "joinphrase": ""}],
   "genres": [{"name": "mpb", "count": 5}],
   "media": [{"position": 1, "tracks": [{"title": "Haiti"}, {"title": "Cinema Novo"}]}]},
  {"id": "r2", "title": "Tropicália Dois", "date": "2006", "country": "JP",
   "artist-credit": [{"name": "Caetano & Gil"}],
   "media": [{"position": 1, "tracks": [{"title": "Haiti (ao vivo)"}, {"title": "Cinema"}]}]}
]})json";

}  // namespace

class LerCDFormTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void proposesTheCdText();
    void picksAmongTheReleases();
    void problemsAreSaidOnce_data();
    void problemsAreSaidOnce();
    void anEndlessTitleIsCut();
    void closingWhileTheDiscBlocks();

  private:
    // Holds every disc image and sheet the tests write; the directory lives as long as the test
    // object does.
    QTemporaryDir images_;
    QString withText_, withoutText_;
    // One fake service serves every test. Its status, body and silent flag persist between tests,
    // so each test sets the ones its answer depends on.
    fakemusicbrainz::FakeService service_;
};

void LerCDFormTest::initTestCase() {
    // Writes the "comtexto" image: three AUDIO tracks starting at 0, 150 and 300, ending at 450,
    // with one name per track. The song list later shows the first name only as "Ação", without
    // the part after the "|".
    withText_ = discimage::write(images_.path(), "comtexto", kAlbum, {"AUDIO", "AUDIO", "AUDIO"},
                                 {0, 150, 300}, {"Ação|Zé Ramalho", "Coração", "Três"}, 450);
    // The "semtexto" image has no header and no track names, so the form has to ask the service
    // about it.
    withoutText_ =
        discimage::write(images_.path(), "semtexto", {}, {"AUDIO", "AUDIO"}, {0, 600}, {}, 1000);
    // An empty path means discimage::write failed, and every later test depends on both images.
    QVERIFY(!withText_.isEmpty() && !withoutText_.isEmpty());
    // A sheet whose disc data is missing: the drive is there, the disc is not.
    QFile sheet(images_.filePath("semdisco.cue"));
    QVERIFY(sheet.open(QIODevice::WriteOnly));
    // The sheet names semdisco.bin, which is never written. The "no disc" row uses it to have a
    // drive that answers while holding no disc.
    sheet.write("FILE \"semdisco.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
    // Both variables are set once for every test: the service address, and the wait that the "no
    // answer in time" row relies on to end.
    qputenv("SONORELO_MUSICBRAINZ", service_.address().toUtf8());
    qputenv("SONORELO_MUSICBRAINZ_ESPERA", "2000");
}

void LerCDFormTest::proposesTheCdText() {
    Collected p;
    // Set before ReadCd opens the window, so this image is the drive that the window reads.
    qputenv("SONORELO_CD", withText_.toUtf8());
    ReadCd w;
    QCOMPARE(w.form->subWindow()->windowTitle(), QStringLiteral("Ler CD"));
    // The menu item stays disabled while the window is open; closingWhileTheDiscBlocks checks that
    // it comes back once the window closes.
    QVERIFY(!FormPrincipal->LerCD1->isEnabled());
    // The number of requests seen so far, so the check below shows this reading added none.
    const std::size_t asked = service_.requests.size();
    w.read();
    QCOMPARE(w.said(), QStringLiteral("O disco tem 3 faixas e traz seus nomes (CD-Text)."));
    QCOMPARE(service_.requests.size(), asked);  // a disc with CD-Text is not looked up
    QCOMPARE(w.lines(), QStringList{"|Caetano Veloso|Canção do Mar|MPB|||3|novo"});
    QCOMPARE(w.items("musicas"), (QStringList{"1. Ação", "2. Coração", "3. Três"}));
    // Created before the click so the import's message box is caught and answered.
    BoxAnswerer boxes;
    QTest::mouseClick(w.control<QPushButton>("Importar"), Qt::LeftButton);
    QVERIFY(waitUntil([&] { return !boxes.seen().isEmpty(); }));
    QCOMPARE(boxes.texts(), QStringList{"Importados: 1 CD e 3 músicas, com 1 artista novo."});
    atRest();
    QCOMPARE(records("CD.db", {"artista", "titulo", "estilo", "retirada", "numero"}),
             QStringList{"Caetano Veloso|Canção do Mar|MPB|N|1"});
    QCOMPARE(records("Musica.db", {"musica"}), (QStringList{"Ação", "Coração", "Três"}));
    // After the import, the same proposal reports that its CD is already in the collection with
    // songs.
    QCOMPARE(w.lines(),
             QStringList{"|Caetano Veloso|Canção do Mar|MPB|||3|já está na coleção com músicas"});
}

void LerCDFormTest::picksAmongTheReleases() {
    Collected p;
    qputenv("SONORELO_CD", withoutText_.toUtf8());
    // Set explicitly, because an earlier test may have left the service silent or answering with
    // another status or body.
    service_.silent = false;
    service_.status = 200;
    service_.body = kTwoReleases;
    ReadCd w;
    w.read();
    QCOMPARE(w.said(),
             QStringLiteral("O MusicBrainz conhece 2 lançamentos deste disco; escolha o seu."));
    // The lookup goes to the disc-id path, not to a search by name.
    QVERIFY(service_.requests.back().line.contains("/ws/2/discid/"));
    // Each release is listed as "artist - title (date, country, N faixas)", with the joined artist
    // credits.
    QCOMPARE(w.items("lancamentos"),
             (QStringList{"Caetano Veloso & Gilberto Gil - Tropicália 2 (1993-08, BR, 2 faixas)",
                          "Caetano & Gil - Tropicália Dois (2006, JP, 2 faixas)"}));
    // The release list takes the focus, so the keyboard picks a release straight away. Meanwhile
    // the first release is already proposed, with its genre as the style.
    QCOMPARE(focusedName(), QStringLiteral("lancamentos"));
    QCOMPARE(w.lines(), QStringList{"|Caetano Veloso & Gilberto Gil|Tropicália 2|mpb|||2|novo"});
    // Down picks the second release.
    QTest::keyClick(focused(), Qt::Key_Down);
    atRest();
    // The proposal and the song list follow the selected release. The second release has no genre,
    // so its style column is empty.
    QCOMPARE(w.lines(), QStringList{"|Caetano & Gil|Tropicália Dois||||2|novo"});
    QCOMPARE(w.items("musicas"), (QStringList{"1. Haiti (ao vivo)", "2. Cinema"}));
    BoxAnswerer boxes;
    QTest::mouseClick(w.control<QPushButton>("Importar"), Qt::LeftButton);
    QVERIFY(waitUntil([&] { return !boxes.seen().isEmpty(); }));
    atRest();
    // Only the chosen release's songs are written, under its artist and title.
    QCOMPARE(records("Musica.db", {"artista", "titulo", "musica"}),
             (QStringList{"Caetano & Gil|Tropicália Dois|Haiti (ao vivo)",
                          "Caetano & Gil|Tropicália Dois|Cinema"}));
}

void LerCDFormTest::problemsAreSaidOnce_data() {
    QTest::addColumn<QString>("drive");  // "semtexto", "comtexto" or another path
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QString>("sentence");
    // The sheet exists but its data file does not.
    QTest::newRow("no disc") << "semdisco.cue" << 200 << QByteArray() << false
                             << "Não há disco na unidade de CD.";
    // A path that does not exist anywhere under the image folder.
    QTest::newRow("no drive") << "nenhuma/unidade" << 200 << QByteArray() << false
                              << "Não há unidade de CD neste computador.";
    // A 404 and a 200 with an empty release list are reported with the same sentence.
    QTest::newRow("no match") << "semtexto" << 404 << QByteArray("{}") << false
                              << "O MusicBrainz não conhece este disco; nada foi proposto.";
    QTest::newRow("no release in the answer")
        << "semtexto" << 200 << QByteArray(R"({"releases": []})") << false
        << "O MusicBrainz não conhece este disco; nada foi proposto.";
    QTest::newRow("an error answer") << "semtexto" << 500 << QByteArray("{}") << false
                                     << "O MusicBrainz respondeu com o erro 500.";
    // The service stays silent, so the body is never sent and the form's wait runs out.
    QTest::newRow("no answer in time")
        << "semtexto" << 200 << QByteArray() << true << "O MusicBrainz não respondeu a tempo.";
}

void LerCDFormTest::problemsAreSaidOnce() {
    QFETCH(QString, drive);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, silent);
    QFETCH(QString, sentence);
    Collected p;
    // "semtexto" maps to the written image; any other value is taken as a name inside the image
    // folder.
    const QString device = drive == "semtexto" ? withoutText_ : images_.filePath(drive);
    qputenv("SONORELO_CD", device.toUtf8());
    service_.status = status;
    service_.body = body;
    service_.silent = silent;
    ReadCd w;
    BoxAnswerer boxes;
    w.read();
    // The reading ends before its message box is shown, so the test waits for the box separately.
    QVERIFY(waitUntil([&] { return !boxes.seen().isEmpty(); }));
    atRest();
    // Exactly one box with exactly the sentence that the status label shows: the problem is said
    // once, in both places.
    QCOMPARE(boxes.texts(), QStringList{sentence});
    QCOMPARE(w.said(), sentence);
    // A failed reading proposes nothing and leaves Importar disabled and LerDisco enabled, so the
    // user can read again. No CD record is written.
    QCOMPARE(w.lines(), QStringList());
    QVERIFY(!w.control<QPushButton>("Importar")->isEnabled());
    QVERIFY(w.control<QPushButton>("LerDisco")->isEnabled());
    QCOMPARE(records("CD.db", {"titulo"}), QStringList());
    // Turns silence off again so the next row or test is answered.
    service_.silent = false;
}

// An answer's texts reach the list cut to the widths of the fields they fill, without their
// control characters: a title of a megabyte does not hold the window.
void LerCDFormTest::anEndlessTitleIsCut() {
    Collected p;
    qputenv("SONORELO_CD", withoutText_.toUtf8());
    service_.silent = false;
    service_.status = 200;
    // The title is 1 << 20, that is 1048576 'x' characters. The artist carries a bell and a
    // trailing newline, and the country carries an escape sequence. There is no date, so the
    // expected list entry has only the country and the track count in its parenthesis.
    service_.body = R"({"releases": [{"title": ")" + QByteArray(1 << 20, 'x') +
                    R"(", "artist-credit": [{"name": "Tom\u0007 Zé\n"}], "country": "BR\u001b[2J",
                    "media": [{"tracks": [{"title": "Um"}, {"title": "Dois"}]}]}]})";
    ReadCd w;
    w.read();
    const QString title(40, QLatin1Char('x'));
    // The expected list shows only "Tom Zé" and "BR" left of the artist and country, and the title
    // cut to 40 characters.
    QCOMPARE(w.items("lancamentos"), QStringList{"Tom Zé - " + title + " (BR, 2 faixas)"});
    // The proposal also states the cut width in its note after "novo".
    QCOMPARE(w.lines(), QStringList{"|Tom Zé|" + title +
                                    "||||2|novo; nomes cortados em 40 "
                                    "caracteres"});
}

// A disc image that is a pipe no one writes to: its reading blocks. Closing the window returns
// at once; the reading, let go later, ends without a word.
void LerCDFormTest::closingWhileTheDiscBlocks() {
    Collected p;
    const QByteArray pipe = QFile::encodeName(images_.filePath("bloqueia.cue"));
    // mkfifo returns 0 on success. Opening the FIFO for reading then blocks until some process
    // opens it for writing.
    QCOMPARE(::mkfifo(pipe.constData(), 0600), 0);
    qputenv("SONORELO_CD", pipe);
    ReadCd w;
    BoxAnswerer boxes;
    // read() is not used here: its wait for busy() to turn false would call qFatal while the pipe
    // blocks.
    QTest::mouseClick(w.control<QPushButton>("LerDisco"), Qt::LeftButton);
    QVERIFY(w.form->busy());
    // Exactly one reading thread is blocked in the open of the pipe.
    QCOMPARE(TLerCDForm::threadsRunning(), 1);
    w.form->subWindow()->close();
    // The form is deleted while its thread is still blocked, so closing the window does not wait
    // for the reading.
    QVERIFY(waitUntil([&] { return w.form.isNull(); }));
    QVERIFY(FormPrincipal->LerCD1->isEnabled());
    // The reader waits in its open of the pipe: a writer that comes and goes lets each such
    // open go on, to an empty sheet.
    QVERIFY(waitUntil([&] {
        // With O_NONBLOCK, a write-only open of a FIFO fails with ENXIO while no reader waits. It
        // succeeds once the thread is blocked in its open, and closing it at once releases the
        // thread onto an empty file. This repeats until no reading thread is left.
        const int fd = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
        return TLerCDForm::threadsRunning() == 0;
    }));
    atRest();
    // The abandoned reading ends without showing any box.
    QCOMPARE(boxes.seen().size(), 0);
    QVERIFY(QFile::remove(QFile::decodeName(pipe)));
}

QTEST_MAIN(LerCDFormTest)
#include "tst_lercdform.moc"
