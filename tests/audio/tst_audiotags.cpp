// One music file's tags, read back from files of every kind written and tagged by the test;
// damaged files and files that are not music under a music name.
#include <taglib/infotag.h>
#include <taglib/wavfile.h>

#include <QTemporaryDir>
#include <QTest>

#include "platform/audio/audiotags.h"
#include "support/musicfiles.h"

using testmusic::Kind;

Q_DECLARE_METATYPE(testmusic::Kind)

class TestAudioTags : public QObject {
    Q_OBJECT

    QTemporaryDir folder;

    // Every file the tests write lives in the temporary folder, which QTemporaryDir removes with
    // everything in it when the test object is destroyed.
    QString pathOf(const QString& name) const { return folder.filePath(name); }

    // Joins the base name with the kind's own extension, so each data row writes a different file,
    // for example "every.flac" or "every.opus". It uses qFatal rather than QVERIFY because QVERIFY
    // returns nothing on failure, which cannot compile in a function that returns a QString.
    QString written(const QString& base, Kind kind, const testmusic::Tags& tags) {
        const QString path = pathOf(base + testmusic::extension(kind));
        if (!testmusic::writeTaggedFile(path, kind, tags))
            qFatal("could not write %s", qPrintable(path));
        return path;
    }

    // Adds the single "kind" column and one row for each of the six formats. It must be called
    // from a _data slot, because addColumn has to come before any newRow.
    static void addKindRows() {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("mp3") << Kind::Mp3;
        QTest::newRow("flac") << Kind::Flac;
        QTest::newRow("ogg vorbis") << Kind::OggVorbis;
        QTest::newRow("opus") << Kind::Opus;
        QTest::newRow("m4a") << Kind::M4a;
        QTest::newRow("wav") << Kind::Wav;
    }

  private slots:
    // Runs before every other slot, so a folder that could not be made fails the whole case at
    // once.
    void initTestCase() { QVERIFY(folder.isValid()); }

    // The expectation is that the extension decides, in any letter case ("A.MP3", "Faixa
    // 01.Flac"), with ".oga" counted as music. A bare "mp3", ".mp3x", a music extension followed
    // by ".txt", "a.wma" and the empty name are not music.
    void musicNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("music");
        for (const char* name : {"a.mp3", "a.flac", "a.ogg", "a.oga", "a.opus", "a.m4a", "a.wav",
                                 "A.MP3", "Faixa 01.Flac"})
            QTest::newRow(name) << QString::fromUtf8(name) << true;
        for (const char* name : {"a.cue", "a.jpg", "mp3", ".mp3x", "a.mp3.txt", "a.wma", ""})
            QTest::newRow(name) << QString::fromUtf8(name) << false;
    }
    void musicNames() {
        QFETCH(QString, name);
        QFETCH(bool, music);
        // Only the name is judged here; no file is created.
        QCOMPARE(audio::isMusicFileName(name), music);
    }

    // Every field, with accents, through each format's own tag.
    void everyField_data() { addKindRows(); }
    // The track and disc counts are written as well, yet only the numbers are compared. A number
    // stored together with its count, such as track 3 of 12, must still read back as 3.
    void everyField() {
        QFETCH(Kind, kind);
        testmusic::Tags tags{.albumArtist = QStringLiteral("Vários"),
                             .artist = QStringLiteral("João Gilberto"),
                             .album = QStringLiteral("Canção do Amor Demais"),
                             .title = QStringLiteral("Chega de Saudade é Bossa"),
                             .genre = QStringLiteral("Música Brasileira"),
                             .track = 3,
                             .trackCount = 12,
                             .disc = 2,
                             .discCount = 2};
        const QString path = written(QStringLiteral("every"), kind, tags);
        const audio::TrackTags read = audio::readTags(path);
        // The empty problem is checked first, so a failed read shows its sentence instead of a
        // string of field mismatches.
        QCOMPARE(read.problem, QString());
        QCOMPARE(read.path, path);
        QCOMPARE(read.albumArtist, tags.albumArtist);
        QCOMPARE(read.artist, tags.artist);
        QCOMPARE(read.album, tags.album);
        QCOMPARE(read.title, tags.title);
        QCOMPARE(read.genre, tags.genre);
        QCOMPARE(read.track, 3);
        QCOMPARE(read.disc, 2);
    }

    // No tag at all, and a tag missing the album, the album artist and the numbers.
    void fewFields_data() { addKindRows(); }
    void fewFields() {
        QFETCH(Kind, kind);
        // Empty tags write the format with no tag fields, and every string must come back empty
        // and every number 0.
        const audio::TrackTags none = audio::readTags(written(QStringLiteral("none"), kind, {}));
        QCOMPARE(none.problem, QString());
        QVERIFY(none.artist.isEmpty() && none.album.isEmpty() && none.title.isEmpty());
        QVERIFY(none.albumArtist.isEmpty() && none.genre.isEmpty());
        QCOMPARE(none.track, 0);
        QCOMPARE(none.disc, 0);

        // Only the artist and the title are set, so the fields left unset must read as empty or 0.
        const audio::TrackTags some = audio::readTags(written(
            QStringLiteral("some"), kind,
            {.artist = QStringLiteral("Cássia Eller"), .title = QStringLiteral("Malandragem")}));
        QCOMPARE(some.problem, QString());
        QCOMPARE(some.artist, QStringLiteral("Cássia Eller"));
        QCOMPARE(some.title, QStringLiteral("Malandragem"));
        QVERIFY(some.album.isEmpty() && some.albumArtist.isEmpty());
        QCOMPARE(some.track, 0);
        QCOMPARE(some.disc, 0);
    }

    // Taggers leave tabs, newlines and spaces around values.
    void untidyValues_data() { addKindRows(); }
    // The expectation is that ends are trimmed and inner runs of whitespace become one space. For
    // example, "Águas\tde\nMarço " reads back as "Águas de Março".
    void untidyValues() {
        QFETCH(Kind, kind);
        const audio::TrackTags read =
            audio::readTags(written(QStringLiteral("untidy"), kind,
                                    {.artist = QStringLiteral("  Elis Regina\t"),
                                     .title = QStringLiteral("Águas\tde\nMarço ")}));
        QCOMPARE(read.artist, QStringLiteral("Elis Regina"));
        QCOMPARE(read.title, QStringLiteral("Águas de Março"));
    }

    // A WAV tagged by a ripper that writes only the RIFF INFO list.
    void wavInfoList() {
        // Starts from untagged WAV bytes, so the only tag in the file is the INFO list written
        // below.
        const QString path = pathOf(QStringLiteral("info.wav"));
        QVERIFY(testmusic::writeBytes(path, testmusic::untaggedBytes(Kind::Wav)));
        {
            const QByteArray name = QFile::encodeName(path);
            // TagLib's second argument, false, skips reading the audio properties. The block scope
            // destroys the object, closing the file, before readTags opens the same path.
            TagLib::RIFF::WAV::File wav(name.constData(), false);
            QVERIFY(wav.isValid());
            // The String is built as UTF-8 so that "é" is taken as one accented letter rather than
            // as two Latin-1 bytes.
            wav.InfoTag()->setArtist(TagLib::String("Gal Costa é", TagLib::String::UTF8));
            wav.InfoTag()->setAlbum(TagLib::String("Fa-Tal", TagLib::String::UTF8));
            wav.InfoTag()->setTitle(TagLib::String("Vapor Barato", TagLib::String::UTF8));
            wav.InfoTag()->setTrack(7);
            // Saving only the Info tag type adds no ID3v2 chunk, so readTags has to find the
            // values in the RIFF INFO list alone.
            QVERIFY(wav.save(TagLib::RIFF::WAV::File::Info));
        }
        const audio::TrackTags read = audio::readTags(path);
        QCOMPARE(read.problem, QString());
        QCOMPARE(read.artist, QStringLiteral("Gal Costa é"));
        QCOMPARE(read.album, QStringLiteral("Fa-Tal"));
        QCOMPARE(read.title, QStringLiteral("Vapor Barato"));
        QCOMPARE(read.track, 7);
    }

    // Bytes that are not a file of the kind the name says: one sentence naming the file.
    void notMusic_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray text = "Lista de compras: pão, leite, café.\n";
        QByteArray garbage;
        // This fills 4000 deterministic bytes, with % binding tighter than &. For example, i = 0
        // gives 11, and i = 4 gives 159 & 0x7F = 31. Every byte is below 128, and failures repeat
        // from run to run.
        for (int i = 0; i < 4000; ++i)
            garbage.append(static_cast<char>((i * 37 + 11) % 251 & 0x7F));
        // Plain accented text goes under each music extension from allKinds, one row per kind.
        for (const Kind kind : testmusic::allKinds) {
            const QString name = QStringLiteral("texto") + testmusic::extension(kind);
            QTest::newRow(qPrintable(name)) << name << text;
        }
        // The damaged bytes for each kind go under that kind's own extension.
        for (const Kind kind : testmusic::allKinds) {
            const QString name = QStringLiteral("curto") + testmusic::extension(kind);
            QTest::newRow(qPrintable(name)) << name << testmusic::damagedBytes(kind);
        }
        QTest::newRow("garbage mp3") << QStringLiteral("lixo.mp3") << garbage;
        QTest::newRow("garbage flac") << QStringLiteral("lixo.flac") << garbage;
        QTest::newRow("empty mp3") << QStringLiteral("vazio.mp3") << QByteArray();
        // The first bytes of a valid file make the start look right, but the structure ends
        // partway through.
        QTest::newRow("truncated flac")
            << QStringLiteral("cortado.flac") << testmusic::untaggedBytes(Kind::Flac).left(20);
        QTest::newRow("truncated ogg")
            << QStringLiteral("cortado.ogg") << testmusic::untaggedBytes(Kind::OggVorbis).left(40);
        QTest::newRow("truncated m4a")
            << QStringLiteral("cortado.m4a") << testmusic::untaggedBytes(Kind::M4a).left(30);
    }
    // For every row, the path is still echoed back, and the sentence names only the file name, not
    // its folder.
    void notMusic() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        const QString path = pathOf(name);
        QVERIFY(testmusic::writeBytes(path, bytes));
        const audio::TrackTags read = audio::readTags(path);
        QCOMPARE(read.path, path);
        QCOMPARE(read.problem,
                 QStringLiteral("O arquivo %1 não pôde ser lido como música.").arg(name));
    }

    // A tagged MP3 cut short inside its ID3v2 tag, before any audio.
    void truncatedMp3() {
        const QString whole = written(
            QStringLiteral("inteiro"), Kind::Mp3,
            {.artist = QStringLiteral("Chico Buarque"), .title = QStringLiteral("Construção")});
        QFile file(whole);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // This confirms the file opens with an ID3v2 tag, so keeping 30 bytes cuts inside that
        // tag, as the comment above says.
        QVERIFY(bytes.startsWith("ID3"));
        const QString path = pathOf(QStringLiteral("cortado.mp3"));
        QVERIFY(testmusic::writeBytes(path, bytes.left(30)));
        QCOMPARE(audio::readTags(path).problem,
                 QStringLiteral("O arquivo cortado.mp3 não pôde ser lido como música."));
    }

    // A path that was never written must give the "could not be opened" sentence, not the "not
    // music" one.
    void unreadableFile() {
        const audio::TrackTags missing = audio::readTags(pathOf(QStringLiteral("sumiu.flac")));
        QCOMPARE(missing.problem, QStringLiteral("O arquivo sumiu.flac não pôde ser aberto."));
    }
};

// QTEST_GUILESS_MAIN builds main around a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestAudioTags)
#include "tst_audiotags.moc"
