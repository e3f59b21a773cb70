// The disc in the drive, read from disc images the test writes (a cue sheet and its .bin, which
// libcdio opens as it opens a drive): its tracks, its CD-Text, and the disc id MusicBrainz knows
// it by.
#include <QCryptographicHash>
#include <QFile>
#include <QStringConverter>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/disc/discreader.h"

using disc::DiscProblem;

namespace {

// Bytes in one raw audio sector of a CD. The .bin is `sectors` times this long, so the 450 sectors
// of most rows make 1,058,400 bytes.
constexpr int kSectorBytes = 2352;

// The MusicBrainz disc id of a table of contents "first last lead-out offsets...", computed
// as the service describes it (SHA-1 of the numbers in hexadecimal, in an URL-safe Base64), so
// that the id read from a disc is checked against more than the library that made it.
QString discIdOfToc(const QString& toc) {
    // The fields of the table of contents are first track, last track, lead-out, then each track's
    // offset. For "1 3 600 150 300 450", the first two become the text "01" and "03".
    const QStringList numbers = toc.split(QLatin1Char(' '));
    QByteArray text = QByteArray::number(numbers[0].toInt(), 16).toUpper().rightJustified(2, '0') +
                      QByteArray::number(numbers[1].toInt(), 16).toUpper().rightJustified(2, '0');
    // There are always 100 offset slots of eight hex digits: slot 0 takes the lead-out and slots 1
    // to 99 take the tracks, with zeros for tracks the disc lacks. "1 3 600 150 300 450" fills
    // slots 0 to 3 with 600, 150, 300 and 450, and 96 slots stay "00000000", so the hashed text is
    // 4 + 800 = 804 characters.
    for (int i = 0; i < 100; ++i) {
        const int offset = 2 + i < numbers.size() ? numbers[2 + i].toInt() : 0;
        text += QByteArray::number(offset, 16).toUpper().rightJustified(8, '0');
    }
    // The hash is taken over the upper-case hex text itself, not over the numbers' bytes. Twenty
    // bytes of SHA-1 give 28 Base64 characters, the last being padding.
    QByteArray id = QCryptographicHash::hash(text, QCryptographicHash::Sha1).toBase64();
    // The three replacements remove '+', '/' and '=', which have meanings in a URL, so the id can
    // go into the lookup's path unchanged.
    return QString::fromLatin1(id.replace('+', '.').replace('/', '_').replace('=', '-'));
}

// Cue sheets give positions as minutes:seconds:frames at 75 frames a second. Sector 150 becomes
// 00:02:00 and sector 13500 becomes 03:00:00.
QString indexOf(int sector) {
    return QStringLiteral("    INDEX 01 %1:%2:%3\n")
        .arg(sector / 75 / 60, 2, 10, QLatin1Char('0'))
        .arg(sector / 75 % 60, 2, 10, QLatin1Char('0'))
        .arg(sector % 75, 2, 10, QLatin1Char('0'));
}

}  // namespace

class DiscReader : public QObject {
    Q_OBJECT

  private:
    // One folder for every image of the run. It lives as long as the test object, so files written
    // for one data row are still there for the rows and tests after it.
    QTemporaryDir dir_;
    // Numbers the images disco1, disco2 and so on, so that no data row overwrites the files
    // another row wrote.
    int images_ = 0;

    // Writes `name`.cue and `name`.bin (silence, a sparse file of `sectors` sectors) and returns
    // the sheet's path. Each track is "AUDIO" or a data mode, starting at its sector, with its
    // CD-Text title when it has one ("title|performer" gives its performer too).
    QString image(const QString& name, const QString& album, const QStringList& kinds,
                  const QList<int>& starts, const QStringList& titles, int sectors,
                  QStringConverter::Encoding encoding) {
        // The album's own CD-Text lines, possibly none, come before FILE so that they belong to
        // the whole disc rather than to a track.
        QString sheet = album + QStringLiteral("FILE \"%1.bin\" BINARY\n").arg(name);
        for (int i = 0; i < kinds.size(); ++i) {
            sheet +=
                QStringLiteral("  TRACK %1 %2\n").arg(i + 1, 2, 10, QLatin1Char('0')).arg(kinds[i]);
            // A track past the end of `titles` gets an empty string, which splits into one empty
            // part, so no TITLE and no PERFORMER line is written.
            const QStringList text = titles.value(i).split(QLatin1Char('|'));
            if (!text[0].isEmpty()) sheet += QStringLiteral("    TITLE \"%1\"\n").arg(text[0]);
            if (text.size() > 1) sheet += QStringLiteral("    PERFORMER \"%1\"\n").arg(text[1]);
            sheet += indexOf(starts[i]);
        }
        QFile bin(dir_.filePath(name + QStringLiteral(".bin")));
        // If the file cannot be created or extended, an empty path is returned, and callers check
        // for it with QVERIFY.
        if (!bin.open(QIODevice::WriteOnly) || !bin.resize(qint64(sectors) * kSectorBytes)) {
            return {};
        }
        QFile cue(dir_.filePath(name + QStringLiteral(".cue")));
        if (!cue.open(QIODevice::WriteOnly)) return {};
        // The same text reaches the reader as Latin-1 bytes or as UTF-8 bytes. The cue file is
        // closed, and so flushed, when it goes out of scope after this return, before the caller
        // reads it.
        cue.write(QStringEncoder(encoding).encode(sheet));
        return cue.fileName();
    }

  private slots:
    void readsTheDiscImage_data();
    void readsTheDiscImage();
    void problemsAreOneSentenceEach_data();
    void problemsAreOneSentenceEach();
    void theEnvironmentNamesTheDrive();
};

void DiscReader::readsTheDiscImage_data() {
    QTest::addColumn<QString>("album");
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<QList<int>>("starts");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<int>("sectors");
    QTest::addColumn<int>("encoding");
    // Order of the expected texts: album title, performer, genre, matching contents.title,
    // .performer and .genre.
    QTest::addColumn<QStringList>("expected");  // title, performer, genre
    QTest::addColumn<QString>("toc");
    QTest::addColumn<QString>("discId");  // empty: the one computed from the toc

    const QString album =
        QStringLiteral("GENRE \"MPB\"\nPERFORMER \"Caetano Veloso\"\nTITLE \"Canção do Mar\"\n");
    const QStringList audio3 = {"AUDIO", "AUDIO", "AUDIO"};
    const QStringList titles = {"Ação|Zé Ramalho", "Coração", "Três"};
    const QStringList albumText = {"Canção do Mar", "Caetano Veloso", "MPB"};
    // The encoding travels as an int because that is the column's type, and readsTheDiscImage
    // casts it back.
    const int latin1 = QStringConverter::Latin1, utf8 = QStringConverter::Utf8;
    // Starts 0, 150 and 300 plus the 150-sector lead-in give offsets 150, 300 and 450, and the 450
    // sectors of the image give lead-out 450 + 150 = 600.
    QTest::newRow("CD-Text in a Latin-1 sheet, as a disc holds it")
        << album << audio3 << QList<int>{0, 150, 300} << titles << 450 << latin1 << albumText
        << "1 3 600 150 300 450" << QString();
    QTest::newRow("CD-Text in a UTF-8 sheet")
        << album << audio3 << QList<int>{0, 150, 300} << titles << 450 << utf8 << albumText
        << "1 3 600 150 300 450" << QString();
    // Starts 0 and 600 become offsets 150 and 750, and 1000 sectors give lead-out 1150. With
    // neither album lines nor titles, hasCdText must be false.
    QTest::newRow("no CD-Text") << QString() << QStringList{"AUDIO", "AUDIO"} << QList<int>{0, 600}
                                << QStringList() << 1000 << utf8
                                << QStringList{QString(), QString(), QString()}
                                << "1 2 1150 150 750" << QString();
    // An enhanced CD: the data session's start, less the gap between sessions, ends the audio.
    QTest::newRow("audio tracks before a data track")
        << album << QStringList{"AUDIO", "AUDIO", "MODE1/2352"} << QList<int>{0, 150, 13500}
        << titles.mid(0, 2) << 20000 << latin1 << albumText << "1 2 2250 150 300" << QString();
    // A mixed-mode CD: its first track is data, and counts among the disc's tracks.
    QTest::newRow("a data track before the audio tracks")
        << album << QStringList{"MODE1/2352", "AUDIO", "AUDIO"} << QList<int>{0, 150, 300}
        << QStringList{QString(), "Coração", "Três"} << 450 << latin1 << albumText
        << "1 3 600 150 300 450" << QString();
    // libdiscid's own example of a table of contents and its id.
    const QList<int> offsets = {150,    18901,  39738,  59557,  79152,
                                100126, 124833, 147278, 166336, 182560};
    // Image sectors count from zero while disc offsets include the 150-sector lead-in. Subtracting
    // 150 here, and from the lead-out below, makes the image reproduce the known table of contents
    // exactly.
    QList<int> starts;
    for (const int offset : offsets) starts << offset - 150;
    // This row's id is checked both against discIdOfToc and against a fixed literal, so a fault in
    // the helper would show here too.
    QTest::newRow("a disc whose id is known")
        << QString() << QStringList(10, QStringLiteral("AUDIO")) << starts << QStringList()
        << 206535 - 150 << utf8 << QStringList{QString(), QString(), QString()}
        << "1 10 206535 150 18901 39738 59557 79152 100126 124833 147278 166336 182560"
        << "Wn8eRBtfLDfM0qjYPdxrz.Zjs_U-";
}

void DiscReader::readsTheDiscImage() {
    QFETCH(QString, album);
    QFETCH(QStringList, kinds);
    QFETCH(QList<int>, starts);
    QFETCH(QStringList, titles);
    QFETCH(int, sectors);
    QFETCH(int, encoding);
    QFETCH(QStringList, expected);
    QFETCH(QString, toc);
    QFETCH(QString, discId);

    // Pre-increment, so the first row's image is disco1.
    const QString name = QStringLiteral("disco%1").arg(++images_);
    const QString path =
        image(name, album, kinds, starts, titles, sectors, QStringConverter::Encoding(encoding));
    QVERIFY(!path.isEmpty());
    // The .cue path is given as the device; the reader opens it as it would open a drive.
    const disc::DiscReading reading = disc::readDisc(path);
    QCOMPARE(reading.problem, DiscProblem::None);
    QVERIFY(reading.message.isEmpty());
    const disc::DiscContents& contents = reading.contents;
    QCOMPARE(contents.device, path);
    QCOMPARE(contents.title, expected[0]);
    QCOMPARE(contents.performer, expected[1]);
    QCOMPARE(contents.genre, expected[2]);

    // Only audio tracks are listed. In the mixed-mode row the data track is dropped, yet the audio
    // tracks keep their disc numbers 2 and 3.
    QCOMPARE(int(contents.tracks.size()), int(kinds.count(QStringLiteral("AUDIO"))));
    // The iterator moves only on audio kinds, pairing each audio track of the sheet with the next
    // listed track.
    auto track = contents.tracks.begin();
    for (int i = 0; i < kinds.size(); ++i) {
        if (kinds[i] != QStringLiteral("AUDIO")) continue;
        const QStringList text = titles.value(i).split(QLatin1Char('|'));
        QCOMPARE(track->number, i + 1);
        QCOMPARE(track->title, text[0]);
        // A title with no '|' expects an empty track performer; the album performer is not copied
        // down to the track.
        QCOMPARE(track->performer, text.value(1));
        ++track;
    }
    QCOMPARE(contents.hasCdText, !titles.isEmpty());

    QCOMPARE(contents.toc, toc);
    // The id is compared with the independent computation in every row, not only where a literal
    // id is given.
    QCOMPARE(contents.discId, discIdOfToc(toc));
    if (!discId.isEmpty()) QCOMPARE(contents.discId, discId);
}

void DiscReader::problemsAreOneSentenceEach_data() {
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("problem");
    QTest::addColumn<QString>("message");

    const QString noDrive = QStringLiteral("Não há unidade de CD neste computador.");
    QTest::newRow("no drive named") << QString() << int(DiscProblem::NoDrive) << noDrive;
    QTest::newRow("an image that is not there")
        << dir_.filePath(QStringLiteral("nenhum.cue")) << int(DiscProblem::NoDrive) << noDrive;
    QTest::newRow("a folder") << dir_.path() << int(DiscProblem::NoDrive) << noDrive;
    QTest::newRow("a sheet that is not one")
        << dir_.filePath(QStringLiteral("lixo.cue")) << int(DiscProblem::NoDisc)
        << QStringLiteral("Não há disco na unidade de CD.");
    QTest::newRow("a data disc") << dir_.filePath(QStringLiteral("dados.cue"))
                                 << int(DiscProblem::NotAudio)
                                 << QStringLiteral(
                                        "O disco na unidade de CD não é um CD de áudio.");
}

void DiscReader::problemsAreOneSentenceEach() {
    QFETCH(QString, device);
    QFETCH(int, problem);
    QFETCH(QString, message);
    // dados.cue/.bin is rewritten as a single data track on every row. Data rows are built before
    // any row runs, so the files exist only once this line has run.
    QVERIFY(!image(QStringLiteral("dados"), QString(), {QStringLiteral("MODE1/2352")}, {0}, {}, 450,
                   QStringConverter::Utf8)
                 .isEmpty());
    QFile junk(dir_.filePath(QStringLiteral("lixo.cue")));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("isto não é uma folha de índice\n");
    junk.close();
    // QFile::copy does not overwrite. From the second row on this returns false, is left
    // unchecked, and the first row's copy stays.
    QFile::copy(dir_.filePath(QStringLiteral("dados.bin")),
                dir_.filePath(QStringLiteral("lixo.bin")));

    const disc::DiscReading reading = disc::readDisc(device);
    QCOMPARE(int(reading.problem), problem);
    QCOMPARE(reading.message, message);
    // When there is a problem, the contents stay empty: no tracks and no disc id.
    QVERIFY(reading.contents.tracks.empty());
    QVERIFY(reading.contents.discId.isEmpty());
}

void DiscReader::theEnvironmentNamesTheDrive() {
    const QString image = dir_.filePath(QStringLiteral("unidade.cue"));
    // unidade.cue is never written. defaultDevice must return the variable's value as given,
    // without checking that the file exists.
    qputenv("SONORELO_CD", QFile::encodeName(image));
    QCOMPARE(disc::defaultDevice(), image);
    // Cleared so that later tests see no chosen drive.
    qunsetenv("SONORELO_CD");
}

QTEST_GUILESS_MAIN(DiscReader)
#include "tst_discreader.moc"
