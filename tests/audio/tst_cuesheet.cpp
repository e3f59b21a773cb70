// Cue sheets as ripping programs write them: UTF-8 with and without a byte-order mark, Latin-1,
// CRLF, keywords in any case, quoted and unquoted values, a data track, and sheets with no track.
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "platform/audio/cuesheet.h"

namespace {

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

QByteArray latin1(const char* utf8) { return QString::fromUtf8(utf8).toLatin1(); }

}  // namespace

class TestCueSheet : public QObject {
    Q_OBJECT

  private slots:
    // The same sheet in every encoding and line ending it comes in reads the same.
    void wholeSheet_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray utf8 = sheetText;
        QByteArray crlf = utf8;
        crlf.replace("\n", "\r\n");
        QTest::newRow("utf-8") << utf8;
        QTest::newRow("utf-8 with byte-order mark") << QByteArray("\xEF\xBB\xBF") + utf8;
        QTest::newRow("latin-1") << latin1(sheetText);
        QTest::newRow("utf-8, crlf") << crlf;
        QTest::newRow("latin-1, crlf") << latin1(sheetText).replace("\n", "\r\n");
        QTest::newRow("keywords in lower case") << QByteArray(sheetText)
                                                       .replace("TITLE", "title")
                                                       .replace("PERFORMER", "Performer")
                                                       .replace("TRACK", "track")
                                                       .replace("REM GENRE", "rem genre");
        QTest::newRow("tabs for indenting") << QByteArray(sheetText).replace("    ", "\t\t");
    }
    void wholeSheet() {
        QFETCH(QByteArray, bytes);
        const audio::CueSheet sheet =
            audio::parseCueSheet(bytes, QStringLiteral("/música/cd/a.cue"));
        QCOMPARE(sheet.problem, QString());
        QCOMPARE(sheet.path, QStringLiteral("/música/cd/a.cue"));
        QCOMPARE(sheet.performer, QStringLiteral("Milton Nascimento & Lô Borges"));
        QCOMPARE(sheet.title, QStringLiteral("Clube da Esquina"));
        QCOMPARE(sheet.genre, QStringLiteral("MPB"));
        QCOMPARE(sheet.files, QStringList{QStringLiteral("/música/cd/Clube da Esquina.wav")});
        QCOMPARE(sheet.tracks.size(), std::size_t{3});
        const struct {
            int number;
            const char* title;
            const char* performer;
        } expected[] = {{1, "Tudo Que Você Podia Ser", "Milton Nascimento"},
                        {2, "Cais", ""},
                        {3, "O Trem Azul (canção)", "Lô Borges"}};
        for (std::size_t i = 0; i < sheet.tracks.size(); ++i) {
            QCOMPARE(sheet.tracks[i].number, expected[i].number);
            QCOMPARE(sheet.tracks[i].title, QString::fromUtf8(expected[i].title));
            QCOMPARE(sheet.tracks[i].performer, QString::fromUtf8(expected[i].performer));
        }
    }

    // Unquoted values, a file per track, a data track, and lines the reader has no use for.
    void unusualLines() {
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
        const audio::CueSheet sheet = audio::parseCueSheet(bytes, QStringLiteral("/m/x.cue"));
        QCOMPARE(sheet.problem, QString());
        QCOMPARE(sheet.performer, QStringLiteral("Os Mutantes"));
        QCOMPARE(sheet.title, QStringLiteral("A Divina Comédia ou Ando Meio Desligado"));
        QCOMPARE(sheet.genre, QStringLiteral("Rock"));
        QCOMPARE(
            sheet.files,
            (QStringList{QStringLiteral("/m/01.flac"),
                         QStringLiteral("/m/discos/02 - Quem Tem Medo de Brincar de Amor.flac")}));
        QCOMPARE(sheet.tracks.size(), std::size_t{2});
        QCOMPARE(sheet.tracks[0].number, 1);
        QCOMPARE(sheet.tracks[0].title, QStringLiteral("Ando Meio Desligado"));
        QCOMPARE(sheet.tracks[1].number, 2);
        QCOMPARE(sheet.tracks[1].title, QStringLiteral("Quem Tem Medo de Brincar de Amor"));
        QCOMPARE(sheet.tracks[1].performer, QString());
    }

    void noTrack_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("header only")
            << QByteArray("PERFORMER \"A\"\nTITLE \"B\"\nFILE \"b.wav\" WAVE\n");
        QTest::newRow("data track only")
            << QByteArray("FILE \"b.bin\" BINARY\nTRACK 01 MODE1/2352\n");
        QTest::newRow("not a sheet") << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);
    }
    void noTrack() {
        QFETCH(QByteArray, bytes);
        const audio::CueSheet sheet = audio::parseCueSheet(bytes, QStringLiteral("/m/Álbum.cue"));
        QCOMPARE(sheet.problem,
                 QStringLiteral("O arquivo cue Álbum.cue não tem nenhuma faixa de áudio."));
        QVERIFY(sheet.tracks.empty());
    }

    // From a file: the FILE names resolve beside the sheet, wherever it was given from.
    void fromFile() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("Ópera")));
        const QString path = folder.filePath(QStringLiteral("Ópera/disco.cue"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(latin1(sheetText));
        file.close();
        const audio::CueSheet sheet = audio::readCueSheet(path);
        QCOMPARE(sheet.problem, QString());
        QCOMPARE(sheet.path, path);
        QCOMPARE(sheet.tracks.size(), std::size_t{3});
        QCOMPARE(sheet.files,
                 QStringList{
                     QDir(folder.path()).filePath(QStringLiteral("Ópera/Clube da Esquina.wav"))});

        const audio::CueSheet missing =
            audio::readCueSheet(folder.filePath(QStringLiteral("nada.cue")));
        QCOMPARE(missing.problem, QStringLiteral("O arquivo cue nada.cue não pôde ser aberto."));
    }
};

QTEST_GUILESS_MAIN(TestCueSheet)
#include "tst_cuesheet.moc"
