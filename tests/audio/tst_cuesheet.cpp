// Cue sheets as ripping programs write them: UTF-8 with and without a byte-order mark, Latin-1,
// UTF-16, line ends of every system, keywords in any case, quoted and unquoted values, a data
// track; and the sheets that are refused: no track, more than a CD holds, no regular file.
#include <sys/stat.h>

#include <QDir>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include "platform/audio/cuesheet.h"

namespace {

// Track 2 has no PERFORMER of its own and is expected to read as empty rather than taking the
// disc's performer. REM DATE is present but never compared. Every non-ASCII letter fits in
// Latin-1, so each encoding below carries different bytes for the same text.
const char* const sheetText =
    "REM GENRE \"MPB\"\n"
    "REM DATE 1972\n"
    "PERFORMER \"Milton Nascimento & Lô Borges\"\n"
    "TITLE \"Clube da Esquina\"\n"
    "FILE \"Clube da Esquina.wav\" WAVE\n"
    "  TRACK 01 AUDIO\n"
    "    TITLE \"Tudo Que Você Podia Ser\"\n"
    "    PERFORMER \"Milton Nascimento\"\n"
    "    INDEX 01 00:00:00\n"
    "  TRACK 02 AUDIO\n"
    "    TITLE \"Cais\"\n"
    "    INDEX 01 02:57:10\n"
    "  TRACK 03 AUDIO\n"
    "    TITLE \"O Trem Azul (canção)\"\n"
    "    PERFORMER \"Lô Borges\"\n"
    "    INDEX 01 06:45:00\n";

// This conversion is lossless for sheetText, because every character in it exists in Latin-1.
QByteArray latin1(const char* utf8) { return QString::fromUtf8(utf8).toLatin1(); }

// The sheet in UTF-16 after its byte-order mark, as some Windows programs save it.
QByteArray utf16(const QByteArray& utf8, QStringConverter::Encoding order) {
    // WriteBom puts the byte-order mark before the first character. The "refused" rows show that
    // the same UTF-16 text without its mark yields no track.
    QStringEncoder encoder(order, QStringConverter::Flag::WriteBom);
    return encoder.encode(QString::fromUtf8(utf8));
}

// A sheet of `count` audio tracks.
QByteArray tracks(int count) {
    // Each track has a title but no INDEX line, so these sheets count tracks by their TRACK lines
    // alone. For example, tracks(2) adds "TRACK 1 AUDIO" and "TRACK 2 AUDIO" after the header.
    QByteArray sheet = "PERFORMER \"A\"\nTITLE \"B\"\nFILE \"b.wav\" WAVE\n";
    for (int i = 1; i <= count; ++i)
        sheet += "TRACK " + QByteArray::number(i) + " AUDIO\n  TITLE \"T\"\n";
    return sheet;
}

}  // namespace

class TestCueSheet : public QObject {
    Q_OBJECT

  private slots:
    // The same sheet in every encoding and line ending it comes in reads the same.
    void wholeSheet_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray utf8 = sheetText;
        QByteArray crlf = utf8;
        // replace works in place, so crlf ends up holding the whole sheet with every LF turned
        // into CR LF.
        crlf.replace("\n", "\r\n");
        QTest::newRow("utf-8") << utf8;
        // The three bytes EF BB BF are the UTF-8 byte-order mark, and the reader must skip them
        // before "REM".
        QTest::newRow("utf-8 with byte-order mark") << QByteArray("\xEF\xBB\xBF") + utf8;
        QTest::newRow("latin-1") << latin1(sheetText);
        QTest::newRow("utf-8, crlf") << crlf;
        QTest::newRow("latin-1, crlf") << latin1(sheetText).replace("\n", "\r\n");
        // Every LF becomes a lone CR, so the sheet contains no LF at all.
        QTest::newRow("utf-8, cr alone") << QByteArray(sheetText).replace("\n", "\r");
        QTest::newRow("latin-1, cr alone") << latin1(sheetText).replace("\n", "\r");
        // The little-endian row also uses CR LF, while the big-endian row keeps plain LF.
        QTest::newRow("utf-16 le with byte-order mark")
            << utf16(QByteArray(sheetText).replace("\n", "\r\n"), QStringConverter::Utf16LE);
        QTest::newRow("utf-16 be with byte-order mark")
            << utf16(sheetText, QStringConverter::Utf16BE);
        // No quoted value in sheetText contains these keywords, so only the keywords change case.
        QTest::newRow("keywords in lower case") << QByteArray(sheetText)
                                                       .replace("TITLE", "title")
                                                       .replace("PERFORMER", "Performer")
                                                       .replace("TRACK", "track")
                                                       .replace("REM GENRE", "rem genre");
        // Only the track-level lines are indented by four spaces; the two-space "TRACK" lines stay
        // as they are.
        QTest::newRow("tabs for indenting") << QByteArray(sheetText).replace("    ", "\t\t");
    }
    void wholeSheet() {
        QFETCH(QByteArray, bytes);
        // The sheet's path is given as bytes. sheet.path is its decoded form, and each FILE is
        // resolved in the sheet's folder, which turns "Clube da Esquina.wav" into
        // "/música/cd/Clube da Esquina.wav".
        const audio::CueSheet sheet = audio::parseCueSheet(bytes, QByteArray("/música/cd/a.cue"));
        QCOMPARE(sheet.problem, QString());
        QCOMPARE(sheet.path, QStringLiteral("/música/cd/a.cue"));
        QCOMPARE(sheet.performer, QStringLiteral("Milton Nascimento & Lô Borges"));
        QCOMPARE(sheet.title, QStringLiteral("Clube da Esquina"));
        QCOMPARE(sheet.genre, QStringLiteral("MPB"));
        QCOMPARE(sheet.files, QByteArrayList{"/música/cd/Clube da Esquina.wav"});
        QCOMPARE(sheet.tracks.size(), std::size_t{3});
        const struct {
            int number;
            const char* title;
            const char* performer;
        } expected[] = {{1, "Tudo Que Você Podia Ser", "Milton Nascimento"},
                        {2, "Cais", ""},
                        {3, "O Trem Azul (canção)", "Lô Borges"}};
        // Indexing expected is in range only because the size was compared to 3 above; QCOMPARE
        // returns from the slot on a mismatch.
        for (std::size_t i = 0; i < sheet.tracks.size(); ++i) {
            QCOMPARE(sheet.tracks[i].number, expected[i].number);
            QCOMPARE(sheet.tracks[i].title, QString::fromUtf8(expected[i].title));
            QCOMPARE(sheet.tracks[i].performer, QString::fromUtf8(expected[i].performer));
        }
    }

    // Unquoted values, a file per track, a data track, and lines the reader has no use for.
    void unusualLines() {
        // An unquoted value runs to the end of its line, spaces included. The doubled backslash in
        // the C literal is a single backslash in the sheet. Track 3 is MODE1/2352, a data track,
        // so it is dropped, and its TITLE and PERFORMER must not attach to track 2. CATALOG,
        // FLAGS, the blank line and the last line are ignored.
        const QByteArray bytes =
            "CATALOG 0000000000000\n"
            "PERFORMER Os Mutantes\n"
            "TITLE A Divina Comédia ou Ando Meio Desligado\n"
            "REM GENRE Rock\n"
            "FILE 01.flac WAVE\n"
            "  TRACK 1 AUDIO\n"
            "    TITLE Ando Meio Desligado\n"
            "    FLAGS DCP\n"
            "FILE \"discos\\02 - Quem Tem Medo de Brincar de Amor.flac\" WAVE\n"
            "  TRACK 2 AUDIO\n"
            "    TITLE \"Quem Tem Medo de Brincar de Amor\"\n"
            "  TRACK 3 MODE1/2352\n"
            "    TITLE \"Dados\"\n"
            "    PERFORMER \"Ninguém\"\n"
            "\n"
            "garbage line without meaning\n";
        const audio::CueSheet sheet = audio::parseCueSheet(bytes, "/m/x.cue");
        QCOMPARE(sheet.problem, QString());
        QCOMPARE(sheet.performer, QStringLiteral("Os Mutantes"));
        QCOMPARE(sheet.title, QStringLiteral("A Divina Comédia ou Ando Meio Desligado"));
        QCOMPARE(sheet.genre, QStringLiteral("Rock"));
        QCOMPARE(
            sheet.files,
            (QByteArrayList{"/m/01.flac", "/m/discos/02 - Quem Tem Medo de Brincar de Amor.flac"}));
        QCOMPARE(sheet.tracks.size(), std::size_t{2});
        QCOMPARE(sheet.tracks[0].number, 1);
        QCOMPARE(sheet.tracks[0].title, QStringLiteral("Ando Meio Desligado"));
        QCOMPARE(sheet.tracks[1].number, 2);
        QCOMPARE(sheet.tracks[1].title, QStringLiteral("Quem Tem Medo de Brincar de Amor"));
        // The dropped data track's "Ninguém" must not end up on track 2.
        QCOMPARE(sheet.tracks[1].performer, QString());
    }

    // A FILE is named by the bytes the file system knows: the sheet's own bytes in an eight-bit
    // sheet, UTF-8 for one in UTF-16; "..", "." and backslashes resolved beside the sheet.
    void fileNamesAsBytes_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArrayList>("files");
        // Resolved from /m/cd, the path "..\Outra\.\Ação.flac" becomes /m/cd/../Outra/./Ação.flac
        // and then /m/Outra/Ação.flac.
        const QByteArray utf8 =
            "FILE \"Canção.wav\" WAVE\nTRACK 01 AUDIO\n"
            "FILE \"..\\Outra\\.\\Ação.flac\" WAVE\nTRACK 02 AUDIO\n";
        QTest::newRow("utf-8") << utf8 << QByteArrayList{"/m/cd/Canção.wav", "/m/Outra/Ação.flac"};
        // In a Latin-1 sheet the names keep the sheet's own one-byte characters, \xe7 for "ç" and
        // \xe3 for "ã", and are not recoded to UTF-8.
        QTest::newRow("latin-1") << latin1(utf8)
                                 << QByteArrayList{"/m/cd/Can\xe7\xe3o.wav",
                                                   "/m/Outra/A\xe7\xe3o.flac"};
        // A UTF-16 sheet has no byte form a file system could use, so its names are expected in
        // UTF-8.
        QTest::newRow("utf-16") << utf16(utf8, QStringConverter::Utf16LE)
                                << QByteArrayList{"/m/cd/Canção.wav", "/m/Outra/Ação.flac"};
    }
    void fileNamesAsBytes() {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArrayList, files);
        const audio::CueSheet sheet = audio::parseCueSheet(bytes, "/m/cd/a.cue");
        QCOMPARE(sheet.problem, QString());
        QCOMPARE(sheet.files, files);
    }

    // A sheet that yields no track, or more than a CD holds, is refused whole, saying why.
    void refused_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("problem");
        // Every refusal names the sheet by its file name only, "Álbum.cue", and not by its folder.
        const QString none = QStringLiteral(
            "O arquivo cue Álbum.cue não tem nenhuma faixa de áudio; nada dele foi importado.");
        QTest::newRow("empty") << QByteArray() << none;
        QTest::newRow("header only")
            << QByteArray("PERFORMER \"A\"\nTITLE \"B\"\nFILE \"b.wav\" WAVE\n") << none;
        QTest::newRow("data track only")
            << QByteArray("FILE \"b.bin\" BINARY\nTRACK 01 MODE1/2352\n") << none;
        // The length 16 is given because the PNG signature contains NUL bytes, which would end a
        // plain C string early.
        QTest::newRow("not a sheet") << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16) << none;
        QTest::newRow("utf-16 without its byte-order mark")
            << utf16(tracks(2), QStringConverter::Utf16LE).mid(2) << none;
        // 100 tracks is one more than the largest count accepted, as ninetyNineTracksAreACd shows.
        QTest::newRow("100 tracks")
            << tracks(100)
            << QStringLiteral(
                   "O arquivo cue Álbum.cue tem mais de 99 faixas, mais do que um CD "
                   "pode ter; nada dele foi importado.");
        // With CR as the only line end, the 100,000 tracks must still be split into lines and
        // refused for their count.
        QTest::newRow("100,000 tracks, cr alone")
            << tracks(100000).replace('\n', '\r')
            << QStringLiteral(
                   "O arquivo cue Álbum.cue tem mais de 99 faixas, mais do que um CD "
                   "pode ter; nada dele foi importado.");
    }
    void refused() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, problem);
        const audio::CueSheet sheet = audio::parseCueSheet(bytes, "/m/Álbum.cue");
        QCOMPARE(sheet.problem, problem);
        // Refusal is all or nothing: no tracks come back beside the problem, even when many were
        // valid.
        QVERIFY(sheet.tracks.empty());
    }

    // At exactly 99 tracks the sheet is accepted, and the last track keeps its number 99.
    void ninetyNineTracksAreACd() {
        const audio::CueSheet sheet = audio::parseCueSheet(tracks(99), "/m/a.cue");
        QCOMPARE(sheet.problem, QString());
        QCOMPARE(sheet.tracks.size(), std::size_t{99});
        QCOMPARE(sheet.tracks.back().number, 99);
    }

    // From a file: the FILE names resolve beside the sheet, wherever it was given from.
    void fromFile() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // A folder with a non-ASCII name checks that the byte path given to readCueSheet resolves
        // FILE names beside the sheet.
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("Ópera")));
        const QString path = folder.filePath(QStringLiteral("Ópera/disco.cue"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Written as Latin-1, so reading from a file takes the same encoding path as
        // parseCueSheet.
        file.write(latin1(sheetText));
        file.close();
        const audio::CueSheet sheet = audio::readCueSheet(QFile::encodeName(path));
        QCOMPARE(sheet.problem, QString());
        QCOMPARE(sheet.path, path);
        QCOMPARE(sheet.tracks.size(), std::size_t{3});
        // FILE names come back as the encoded bytes of the joined path, not as a QString.
        QCOMPARE(sheet.files,
                 QByteArrayList{QFile::encodeName(
                     QDir(folder.path()).filePath(QStringLiteral("Ópera/Clube da Esquina.wav")))});
    }

    // What cannot be read as a sheet is refused at once: a pipe is not waited on, a disc image
    // under a sheet's name is not read whole.
    void fileThatIsNoSheet_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("problem");
        QTest::newRow("missing") << "missing"
                                 << "O arquivo cue x.cue não pôde ser aberto; nada dele foi "
                                    "importado.";
        QTest::newRow("a pipe") << "fifo"
                                << "O arquivo cue x.cue não é um arquivo comum; nada dele foi "
                                   "importado.";
        QTest::newRow("a folder") << "folder"
                                  << "O arquivo cue x.cue não é um arquivo comum; nada dele foi "
                                     "importado.";
        QTest::newRow("two megabytes")
            << "large"
            << "O arquivo cue x.cue é grande demais para um arquivo cue (mais de 1 MB); nada "
               "dele foi importado.";
    }
    void fileThatIsNoSheet() {
        QFETCH(QString, kind);
        QFETCH(QString, problem);
        QTemporaryDir folder;
        const QByteArray path = QFile::encodeName(folder.filePath(QStringLiteral("x.cue")));
        // Opening a FIFO for reading blocks until a writer appears, and no writer ever does here.
        // This slot finishes only if readCueSheet refuses the pipe without opening it for reading.
        if (kind == "fifo") QCOMPARE(::mkfifo(path.constData(), 0600), 0);
        if (kind == "folder") QVERIFY(QDir().mkpath(QFile::decodeName(path)));
        if (kind == "large") {
            QFile file(QFile::decodeName(path));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // 2 << 20 is 2,097,152 bytes of spaces after a valid two-track sheet. The content
            // alone would parse, so the refusal can only come from the size, which is over the 1
            // MB limit.
            QVERIFY(file.write(tracks(2) + QByteArray(2 << 20, ' ')) > 0);
        }
        // For the "missing" row nothing was created, so x.cue does not exist.
        const audio::CueSheet sheet = audio::readCueSheet(path);
        QCOMPARE(sheet.problem, problem);
        QVERIFY(sheet.tracks.empty());
    }
};

QTEST_GUILESS_MAIN(TestCueSheet)
#include "tst_cuesheet.moc"
