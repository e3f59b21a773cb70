// A folder of ripped music as users keep it: albums in folders, two discs of one album, a
// compilation, loose songs, damaged files, pictures, a cue sheet, and links out of the folder;
// read in order of path, with progress, and cancelled half-way.
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <utility>

#include "platform/audio/folderscan.h"
#include "support/musicfiles.h"
#include "support/unreadable.h"

using testmusic::Kind;

namespace {

// This helper uses qFatal because a QVERIFY here would return only from this helper, and
// initTestCase would go on with an incomplete folder.
void writeText(const QString& path, const QByteArray& bytes) {
    if (!testmusic::writeBytes(path, bytes)) qFatal("could not write %s", qPrintable(path));
}

}  // namespace

class TestFolderScan : public QObject {
    Q_OBJECT

    QTemporaryDir top;  // holds the folder scanned and one beside it that links point to
    // Set to "Música" inside top by initTestCase, and used as the root by most scans below.
    QString folder;
    QStringList musicInOrder;  // the relative paths scanFolder should give, in its order
    // Stays false for every scan that is not meant to be cancelled. It can be const because
    // scanFolder only reads the flag.
    const std::atomic<bool> notCancelled{false};

    void music(const QString& relative, Kind kind, const testmusic::Tags& tags) {
        const QString path = QDir(folder).filePath(relative);
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QVERIFY(testmusic::writeTaggedFile(path, kind, tags));
    }

    // Makes each track's absolute path relative to folder, so it can be compared with
    // musicInOrder.
    QStringList relative(const std::vector<audio::TrackTags>& tracks) const {
        QStringList paths;
        for (const audio::TrackTags& track : tracks)
            paths << QDir(folder).relativeFilePath(track.path);
        return paths;
    }

    // Finds the track by its full path, joining relativePath to folder. It uses qFatal because a
    // reference has to be returned and there is none to give.
    const audio::TrackTags& track(const audio::FolderContents& contents,
                                  const QString& relativePath) {
        for (const audio::TrackTags& t : contents.tracks)
            if (t.path == QDir(folder).filePath(relativePath)) return t;
        qFatal("%s was not read", qPrintable(relativePath));
    }

  private slots:
    // Files are written out of their final order (Disco 2 first, 02 before 01), so the order of
    // the results must come from the paths and not from when the files were created.
    void initTestCase() {
        QVERIFY(top.isValid());
        folder = top.filePath(QStringLiteral("Música"));
        const QString caetano = QStringLiteral("Caetano Veloso");
        const QString album = QStringLiteral("Livro (Edição Dupla)");
        music(QStringLiteral("Caetano/Disco 2/01.ogg"), Kind::OggVorbis,
              {.artist = caetano,
               .album = album,
               .title = QStringLiteral("Manhatã"),
               .track = 1,
               .disc = 2,
               .discCount = 2});
        music(QStringLiteral("Caetano/Disco 1/02.flac"), Kind::Flac,
              {.artist = caetano,
               .album = album,
               .title = QStringLiteral("Livros"),
               .track = 2,
               .disc = 1,
               .discCount = 2});
        music(QStringLiteral("Caetano/Disco 1/01.mp3"), Kind::Mp3,
              {.artist = caetano,
               .album = album,
               .title = QStringLiteral("Os Passistas"),
               .track = 1,
               .disc = 1,
               .discCount = 2});
        music(QStringLiteral("Coletânea/02.opus"), Kind::Opus,
              {.albumArtist = QStringLiteral("Vários"),
               .artist = QStringLiteral("Gilberto Gil"),
               .album = QStringLiteral("Tropicália"),
               .title = QStringLiteral("Geléia Geral"),
               .track = 2});
        music(QStringLiteral("Coletânea/01.m4a"), Kind::M4a,
              {.albumArtist = QStringLiteral("Vários"),
               .artist = QStringLiteral("Gal Costa"),
               .album = QStringLiteral("Tropicália"),
               .title = QStringLiteral("Baby"),
               .track = 1});
        music(QStringLiteral("Soltas/sem álbum.wav"), Kind::Wav,
              {.artist = QStringLiteral("Tom Zé"), .title = QStringLiteral("São São Paulo")});
        music(QStringLiteral("Soltas/sem tags.MP3"), Kind::Mp3, {});
        // The file opens with the FLAC "fLaC" marker and then stops two bytes later.
        writeText(QDir(folder).filePath(QStringLiteral("Soltas/danificado.flac")), "fLaC\x80\x00");
        writeText(QDir(folder).filePath(QStringLiteral("Soltas/texto.mp3")), "não é música\n");
        // These four bytes start a JPEG. This file and leia-me.txt are the two expected in
        // otherFiles.
        writeText(QDir(folder).filePath(QStringLiteral("Caetano/capa.jpg")), "\xFF\xD8\xFF\xE0");
        writeText(QDir(folder).filePath(QStringLiteral("Soltas/leia-me.txt")), "notas\n");
        // The one sheet in the folder, with one track; it is expected in sheets, not in tracks.
        writeText(QDir(folder).filePath(QStringLiteral("Caetano/Livro.cue")),
                  "PERFORMER \"Caetano Veloso\"\nTITLE \"Livro\"\nFILE \"a.wav\" WAVE\nTRACK 01 "
                  "AUDIO\nTITLE \"Os Passistas\"\n");

        // Hidden files and folders, such as the companions macOS writes beside each file.
        writeText(QDir(folder).filePath(QStringLiteral("Soltas/._sem tags.MP3")), "\0\5\26\7");
        // A music file inside a hidden folder, which the expected order leaves out.
        music(QStringLiteral(".Trash/01.mp3"), Kind::Mp3, {.title = QStringLiteral("lixeira")});

        // Links pointing out of the folder, to music that must not be read.
        const QString outside = top.filePath(QStringLiteral("fora"));
        QVERIFY(QDir().mkpath(outside));
        // x.mp3 is real music outside the folder; the two links below point to its folder and to
        // the file itself.
        QVERIFY(testmusic::writeTaggedFile(outside + QStringLiteral("/x.mp3"), Kind::Mp3,
                                           {.title = QStringLiteral("fora")}));
        QVERIFY(QFile::link(outside, QDir(folder).filePath(QStringLiteral("pasta de fora"))));
        QVERIFY(QFile::link(outside + QStringLiteral("/x.mp3"),
                            QDir(folder).filePath(QStringLiteral("fora.mp3"))));

        // Sorted by path. Damaged and non-music files are listed too, carrying their problem. For
        // example, "sem tags.MP3" comes before "sem álbum.wav" because 't' sorts below 'á'. The
        // hidden entries, .Trash and the links are absent.
        musicInOrder = QStringList{
            QStringLiteral("Caetano/Disco 1/01.mp3"), QStringLiteral("Caetano/Disco 1/02.flac"),
            QStringLiteral("Caetano/Disco 2/01.ogg"), QStringLiteral("Coletânea/01.m4a"),
            QStringLiteral("Coletânea/02.opus"),      QStringLiteral("Soltas/danificado.flac"),
            QStringLiteral("Soltas/sem tags.MP3"),    QStringLiteral("Soltas/sem álbum.wav"),
            QStringLiteral("Soltas/texto.mp3")};
    }

    void wholeFolder() {
        std::vector<std::pair<int, int>> calls;
        const audio::FolderContents contents = audio::scanFolder(
            folder, [&calls](int done, int total) { calls.emplace_back(done, total); },
            notCancelled);
        QCOMPARE(contents.problem, QString());
        QVERIFY(!contents.cancelled);
        QCOMPARE(relative(contents.tracks), musicInOrder);
        QCOMPARE(contents.sheets.size(), std::size_t{1});
        QCOMPARE(contents.sheets[0].title, QStringLiteral("Livro"));
        // The count 2 covers capa.jpg and leia-me.txt; the sheet is counted in sheets instead.
        QCOMPARE(contents.otherFiles, 2);
        // The links out of the folder are not followed, and said so.
        QCOMPARE(contents.skipped,
                 (QStringList{folder + "/fora.mp3 é um link para fora da pasta; não foi seguido.",
                              folder + "/pasta de fora é um link para fora da pasta; não foi "
                                       "seguido."}));

        // After each file read, the sheet included.
        const int total = static_cast<int>(musicInOrder.size()) + 1;
        // The total is 9 music files plus 1 sheet, which makes 10. The calls run (1,10) through
        // (10,10), so the total is known before the first file is read.
        QCOMPARE(calls.size(), std::size_t(total));
        for (int i = 0; i < total; ++i)
            QCOMPARE(calls[std::size_t(i)], std::make_pair(i + 1, total));

        QCOMPARE(track(contents, QStringLiteral("Caetano/Disco 2/01.ogg")).disc, 2);
        QCOMPARE(track(contents, QStringLiteral("Caetano/Disco 1/02.flac")).disc, 1);
        QCOMPARE(track(contents, QStringLiteral("Coletânea/02.opus")).albumArtist,
                 QStringLiteral("Vários"));
        QCOMPARE(track(contents, QStringLiteral("Coletânea/02.opus")).artist,
                 QStringLiteral("Gilberto Gil"));
        QCOMPARE(track(contents, QStringLiteral("Coletânea/01.m4a")).artist,
                 QStringLiteral("Gal Costa"));
        QCOMPARE(track(contents, QStringLiteral("Soltas/sem álbum.wav")).album, QString());
        QCOMPARE(track(contents, QStringLiteral("Soltas/sem álbum.wav")).title,
                 QStringLiteral("São São Paulo"));
        // A file with no tags is still music, so its problem stays empty.
        QCOMPARE(track(contents, QStringLiteral("Soltas/sem tags.MP3")).problem, QString());
        QCOMPARE(track(contents, QStringLiteral("Soltas/danificado.flac")).problem,
                 QStringLiteral("O arquivo danificado.flac não pôde ser lido como música."));
        QCOMPARE(track(contents, QStringLiteral("Soltas/texto.mp3")).problem,
                 QStringLiteral("O arquivo texto.mp3 não pôde ser lido como música."));
    }

    // The user cancels as the third file is reported: nothing more is read.
    void cancelHalfWay() {
        std::atomic<bool> cancel{false};
        int lastDone = 0;
        // The callback sets the flag during the third report. lastDone staying at 3 shows that no
        // further file was read or reported.
        const audio::FolderContents contents = audio::scanFolder(
            folder,
            [&](int done, int) {
                lastDone = done;
                if (done == 3) cancel = true;
            },
            cancel);
        QVERIFY(contents.cancelled);
        QCOMPARE(lastDone, 3);
        QCOMPARE(relative(contents.tracks), musicInOrder.mid(0, 3));
        // The sheet is not among the first three files read, so none is returned.
        QVERIFY(contents.sheets.empty());
        QCOMPARE(contents.problem, QString());
    }

    void cancelledBeforeStarting() {
        // Already set before the call, so the expectation is no progress call and no track.
        const std::atomic<bool> cancel{true};
        int calls = 0;
        const audio::FolderContents contents = audio::scanFolder(
            folder, [&calls](int, int) { ++calls; }, cancel);
        QVERIFY(contents.cancelled);
        QVERIFY(contents.tracks.empty());
        QCOMPARE(calls, 0);
    }

    void noProgressWanted() {
        // An empty std::function stands for no progress callback, and the result must be the same
        // as with one.
        const audio::FolderContents contents = audio::scanFolder(folder, {}, notCancelled);
        QCOMPARE(relative(contents.tracks), musicInOrder);
    }

    void notAFolder_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("sentence");
        // Unlike file problems, these sentences carry the full path given to the scan.
        QTest::newRow("missing") << QStringLiteral("não existe")
                                 << QStringLiteral("A pasta %1 não existe.");
        QTest::newRow("a file") << QStringLiteral("Música/Soltas/leia-me.txt")
                                << QStringLiteral("%1 não é uma pasta.");
    }
    void notAFolder() {
        QFETCH(QString, name);
        QFETCH(QString, sentence);
        const QString path = top.filePath(name);
        const audio::FolderContents contents = audio::scanFolder(path, {}, notCancelled);
        QCOMPARE(contents.problem, sentence.arg(path));
        QVERIFY(contents.tracks.empty());
    }

    // A folder that cannot be read and a pipe under a music name are left out and named; names
    // that are not UTF-8 (Latin-1, as an older system wrote them) are read like any other, the
    // folder named as bytes included, and shown as Latin-1.
    void whatCannotBeReadIsNamed() {
        // The second folder's name is raw Latin-1 bytes, which are not valid UTF-8.
        const QByteArray root = QFile::encodeName(top.filePath(QStringLiteral("Estranha")));
        const QByteArray latin = root + "/Can\xe7\xe3o";
        QVERIFY(QDir().mkpath(QFile::decodeName(root) + "/Trancada"));
        // The folder is made through POSIX with raw bytes, so its name keeps exactly those bytes.
        QCOMPARE(::mkdir(latin.constData(), 0755), 0);
        const QString shown = QFile::decodeName(root);
        QVERIFY(testmusic::writeTaggedFile(shown + "/Trancada/01.mp3", Kind::Mp3,
                                           {.title = QStringLiteral("trancada")}));
        // The file is written under an ASCII name and then renamed into the Latin-1 folder,
        // because writeTaggedFile takes a QString path.
        QVERIFY(testmusic::writeTaggedFile(shown + "/tmp.mp3", Kind::Mp3,
                                           {.artist = QStringLiteral("Noel Rosa"),
                                            .title = QStringLiteral("Conversa de Botequim")}));
        QCOMPARE(::rename((root + "/tmp.mp3").constData(), (latin + "/N\xe3o.mp3").constData()), 0);
        // A FIFO under a music name is expected among skipped, not read.
        QCOMPARE(::mkfifo((root + "/cano.mp3").constData(), 0600), 0);

        const unreadable::Unreadable locked(shown + "/Trancada");
        // Scanning from the parent and from the Latin-1 folder itself must give the same one
        // track. file keeps the bytes on disk, while path shows them decoded as Latin-1.
        for (const QByteArray& given : {root, latin}) {
            const audio::FolderContents contents = audio::scanFolder(given, {}, notCancelled);
            QCOMPARE(contents.problem, QString());
            QCOMPARE(contents.tracks.size(), std::size_t{1});
            const audio::TrackTags& read = contents.tracks[0];
            QCOMPARE(read.file, latin + "/N\xe3o.mp3");
            QCOMPARE(read.path, shown + QStringLiteral("/Canção/Não.mp3"));
            QCOMPARE(read.problem, QString());
            QCOMPARE(read.title, QStringLiteral("Conversa de Botequim"));
            // The two skipped entries lie outside the Latin-1 folder, so they are checked only for
            // the scan from root.
            if (given == latin) continue;
            // "Trancada" comes before "cano.mp3" because 'T' sorts below 'c'. replaceInStrings
            // adds "A pasta " in front of only the first entry.
            QCOMPARE(contents.skipped,
                     (QStringList{shown + "/Trancada não pôde ser lida.",
                                  shown + "/cano.mp3 não é um arquivo comum; não foi lido."})
                         .replaceInStrings(shown + "/Trancada", "A pasta " + shown + "/Trancada"));
        }
        // QTemporaryDir cannot remove names that are not UTF-8.
        QCOMPARE(::unlink((latin + "/N\xe3o.mp3").constData()), 0);
        QCOMPARE(::rmdir(latin.constData()), 0);
    }

    void emptyFolder() {
        const QString empty = top.filePath(QStringLiteral("vazia"));
        QVERIFY(QDir().mkpath(empty));
        // An empty folder is not a problem: it gives no tracks, no sheets and a count of zero.
        const audio::FolderContents contents = audio::scanFolder(empty, {}, notCancelled);
        QCOMPARE(contents.problem, QString());
        QVERIFY(contents.tracks.empty() && contents.sheets.empty());
        QCOMPARE(contents.otherFiles, 0);
    }
};

// QTEST_GUILESS_MAIN builds main around a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestFolderScan)
#include "tst_folderscan.moc"
