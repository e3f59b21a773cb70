// The song import without its windows: the CDs a folder's tags and cue sheets propose, and
// their writing into a collection (duplicates, numbers, a full disk at every write).
#include <QtTest>

#include "data/catalogue.h"
#include "data/datamodule.h"
#include "musicimport/collectionimport.h"
#include "musicimport/proposal.h"
#include "platform/tables/actionrecord.h"
#include "platform/tables/tableerror.h"
#include "support/collection.h"
#include "support/collectionfolder.h"
#include "support/faultvfs.h"

using musicimport::CdProposal;

// Lets these types be used as QTest columns and fetched with QFETCH.
Q_DECLARE_METATYPE(audio::FolderContents)
Q_DECLARE_METATYPE(musicimport::CdProposal)

namespace {

// Builds one track's tags. The file field holds the UTF-8 bytes of the path; disc 0, an empty
// album artist and an empty genre are the defaults.
audio::TrackTags tags(const QString& path, const QString& artist, const QString& album,
                      const QString& title, int track, int disc = 0,
                      const QString& albumArtist = {}, const QString& genre = {}) {
    audio::TrackTags t;
    t.path = path;
    t.file = path.toUtf8();
    t.artist = artist;
    t.album = album;
    t.title = title;
    t.track = track;
    t.disc = disc;
    t.albumArtist = albumArtist;
    t.genre = genre;
    return t;
}

// One line per CD: "artist|title|style|song; song; ...|notes".
QStringList described(const std::vector<CdProposal>& cds) {
    QStringList lines;
    for (const CdProposal& cd : cds)
        lines << QStringList{cd.artist, cd.title, cd.style, cd.songs.join(QStringLiteral("; ")),
                             cd.notes.join(QStringLiteral(", "))}
                     .join(QLatin1Char('|'));
    return lines;
}

// Every record of a table, in its file's order, fields joined by "|".
QStringList records(tables::Table* table) {
    QStringList lines;
    // The current index is saved and cleared so the loop walks the records in file order. It is
    // restored afterwards so the caller's index is unchanged.
    const QString index = table->IndexName();
    table->SetIndexName({});
    for (table->First(); !table->Eof(); table->Next()) {
        QStringList fields;
        for (const tables::Field* field : table->Fields()) fields << field->AsString();
        lines << fields.join(QLatin1Char('|'));
    }
    table->SetIndexName(index);
    return lines;
}

// The defaulted == compares all three lists, so one QCOMPARE checks the artists, the CDs and the
// songs together.
struct Snapshot {
    QStringList artists, cds, songs;
    bool operator==(const Snapshot&) const = default;
};
// Reads the Artista, CD and Musica tables in that order, each in file order.
Snapshot snapshot(TDataModule1& module) {
    return {records(module.Artista), records(module.CD), records(module.Musica)};
}

CdProposal proposed(const QString& artist, const QString& title, const QStringList& songs,
                    const QString& number = {}) {
    CdProposal cd;
    cd.artist = artist;
    cd.title = title;
    cd.songs = songs;
    cd.number = number;
    return cd;
}

// A collection folder with its indexes and search structures, opened by a data module.
class Shelf {
  public:
    // The data module is created first, then every catalogue index and search structure is added,
    // and only then is the collection stored. commitAll puts those records on disk before the test
    // runs. Members are destroyed in reverse order, so module goes before folder.
    explicit Shelf(const Collection& collection) {
        module.DataModuleCreate();
        for (const catalogue::IndexEntry& index : catalogue::indexEntries()) module.addIndex(index);
        for (const catalogue::SearchEntry& search : catalogue::searchEntries())
            module.addSearch(search);
        store(collection, module);
        tables::commitAll();
    }
    CollectionFolder folder;
    TDataModule1 module;
};

}  // namespace

class MusicImport : public QObject {
    Q_OBJECT
  private slots:
    // Installed once for the whole run; failureAtEveryWriteLeavesTheFiles uses it to make writes
    // fail.
    void initTestCase() { faultvfs::install(); }
    void proposesFromFolder_data();
    void proposesFromFolder();
    void fieldText_data();
    void fieldText();
    void importsNewCds();
    void marksAndSkipsWhatIsThere();
    void numbersFollowTheHighest();
    void unreadableFilesMakeCdsIncomplete_data();
    void unreadableFilesMakeCdsIncomplete();
    void completesACdThatLacksSongs();
    void refusesWhatCannotBeStored_data();
    void refusesWhatCannotBeStored();
    void failureAtEveryWriteLeavesTheFiles();
    void appendRecordsStoresAsThePostLoop();
};

void MusicImport::proposesFromFolder_data() {
    QTest::addColumn<audio::FolderContents>("contents");
    QTest::addColumn<QStringList>("cds");
    QTest::addColumn<QStringList>("problems");

    audio::FolderContents album;
    // Track 2 comes before track 1 here; the proposal orders the songs by track number and takes
    // the genre MPB as the style.
    album.tracks = {tags("/m/Elis/Falso/02.mp3", "Elis Regina", "Falso Brilhante", "Fascinação", 2,
                         0, {}, "MPB"),
                    tags("/m/Elis/Falso/01.mp3", "Elis Regina", "Falso Brilhante",
                         "Como Nossos Pais", 1, 0, {}, "MPB")};
    QTest::newRow("an album in track order, its genre as style")
        << album << QStringList{"Elis Regina|Falso Brilhante|MPB|Como Nossos Pais; Fascinação|"}
        << QStringList{};

    audio::FolderContents twoDiscs;
    // Disc 2 comes first, and one track spells the artist and album in another case. All three
    // form one CD ordered by disc, then track: Gama (1/1), Beta (1/2), Alfa (2/1). The note says
    // two discs were joined.
    twoDiscs.tracks = {
        tags("/m/Caetano/CD2/01.flac", "Caetano Veloso", "Livro Vivo", "Alfa", 1, 2),
        tags("/m/Caetano/CD1/02.flac", "Caetano Veloso", "Livro Vivo", "Beta", 2, 1),
        tags("/m/Caetano/CD1/01.flac", "caetano veloso", "LIVRO VIVO", "Gama", 1, 1)};
    QTest::newRow("two discs in two folders: one CD, disc then track")
        << twoDiscs
        << QStringList{"Caetano Veloso|Livro Vivo||Gama; Beta; Alfa|2 discos reunidos em um CD"}
        << QStringList{};

    audio::FolderContents compilation;
    // "Festa" has two artists and no album artist, so its artist becomes "Vários". "Sucessos"
    // takes its album artist "Vários Artistas" as it stands.
    compilation.tracks = {tags("/m/Festa/01.ogg", "Gal Costa", "Festa", "Um", 1),
                          tags("/m/Festa/02.ogg", "Chico Buarque", "Festa", "Dois", 2)};
    compilation.tracks.push_back(
        tags("/m/Sucessos/01.opus", "Tim Maia", "Sucessos", "Três", 1, 0, "Vários Artistas"));
    compilation.tracks.push_back(
        tags("/m/Sucessos/02.opus", "Jorge Ben", "Sucessos", "Quatro", 2, 0, "Vários Artistas"));
    QTest::newRow("compilations: with and without an album artist")
        << compilation
        << QStringList{"Vários|Festa||Um; Dois|", "Vários Artistas|Sucessos||Três; Quatro|"}
        << QStringList{};

    audio::FolderContents untagged;
    // With no tags at all, the artist comes from the grandparent folder and the title from the
    // parent folder. The song names come from the file names without their leading number,
    // separator and extension, and 01 comes before 02. Both choices are stated in the notes.
    untagged.tracks = {
        tags("/m/Cartola/Verde que te quero rosa/02 - As rosas não falam.mp3", {}, {}, {}, 0),
        tags("/m/Cartola/Verde que te quero rosa/01. O mundo é um moinho.wav", {}, {}, {}, 0)};
    QTest::newRow("no tags: names from the file and folders")
        << untagged
        << QStringList{"Cartola|Verde que te quero rosa||O mundo é um moinho; As rosas não "
                       "falam|sem artista nas etiquetas: artista tirado da pasta, sem álbum nas "
                       "etiquetas: título tirado da pasta"}
        << QStringList{};

    audio::FolderContents noAlbum;
    // With track 0 and no album, the songs follow the file names, a.mp3 then b.mp3, and the title
    // is the folder name "Soltas".
    noAlbum.tracks = {tags("/m/Soltas/b.mp3", "Djavan", {}, "Flor de Lis", 0),
                      tags("/m/Soltas/a.mp3", "Djavan", {}, "Oceano", 0)};
    QTest::newRow("no album: the folder's name as title, songs by file name")
        << noAlbum
        << QStringList{"Djavan|Soltas||Oceano; Flor de Lis|sem álbum nas etiquetas: título "
                       "tirado da pasta"}
        << QStringList{};

    audio::FolderContents withCue;
    audio::CueSheet sheet;
    sheet.path = "/m/Imagem/disco.cue";
    sheet.file = "/m/Imagem/disco.cue";
    sheet.performer = "Novos Baianos";
    sheet.title = "Acabou Chorare";
    sheet.genre = "Samba";
    sheet.files = {"/m/Imagem/disco.flac"};
    // The third track has no title and is proposed as "Faixa 3".
    sheet.tracks = {{1, "Brasil Pandeiro", {}}, {2, "Preta Pretinha", {}}, {3, {}, {}}};
    withCue.sheets = {sheet};
    // The sheet names disco.flac, so the tags of that same file make no second CD. The damaged
    // file makes no CD and only adds its problem.
    withCue.tracks = {tags("/m/Imagem/disco.flac", "Novos Baianos", "Acabou Chorare", {}, 0)};
    audio::TrackTags damaged = tags("/m/Ruim/x.mp3", {}, {}, {}, 0);
    damaged.problem = "O arquivo x.mp3 não pôde ser lido como música.";
    withCue.tracks.push_back(damaged);
    QTest::newRow("a cue sheet, its audio file not proposed again; a damaged file")
        << withCue
        << QStringList{"Novos Baianos|Acabou Chorare|Samba|Brasil Pandeiro; Preta Pretinha; "
                       "Faixa 3|"}
        << QStringList{"O arquivo x.mp3 não pôde ser lido como música."};

    audio::FolderContents longNames;
    // A title of 45 characters is cut to 40. The genre is cut to 20: "Música Popular Brasi" is
    // exactly 20 characters. The note names each width once, however many fields were cut to it.
    const QString longTitle = QString(45, QChar(u'á'));
    longNames.tracks = {tags("/m/L/01.mp3", "Zeca", "Curto", longTitle, 1, 0, {},
                             "Música Popular Brasileira Moderna")};
    QTest::newRow("names cut to the fields' widths, said once")
        << longNames
        << QStringList{"Zeca|Curto|Música Popular Brasi|" + QString(40, QChar(u'á')) +
                       "|nomes cortados em 40 caracteres, nomes cortados em 20 caracteres"}
        << QStringList{};

    audio::FolderContents order;
    // The input order is Zélia, then Arnaldo Z, then Arnaldo A; the proposals come out sorted by
    // artist, then title.
    order.tracks = {tags("/m/z.mp3", "Zélia Duncan", "B", "x", 1),
                    tags("/m/y.mp3", "Arnaldo", "Z", "x", 1),
                    tags("/m/w.mp3", "Arnaldo", "A", "x", 1)};
    QTest::newRow("CDs by artist, then title")
        << order << QStringList{"Arnaldo|A||x|", "Arnaldo|Z||x|", "Zélia Duncan|B||x|"}
        << QStringList{};
}

void MusicImport::proposesFromFolder() {
    QFETCH(audio::FolderContents, contents);
    QFETCH(QStringList, cds);
    QFETCH(QStringList, problems);
    // Only the folder contents are used here: no collection is opened.
    const musicimport::Proposal proposal = musicimport::proposeFromFolder(contents);
    QCOMPARE(described(proposal.cds), cds);
    QCOMPARE(proposal.problems, problems);
}

void MusicImport::fieldText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("stored");
    QTest::newRow("spaces and control characters")
        << "  Águas\tde\r\n Março " << 40 << "Águas de Março";
    // The first 9 characters, "Chega de ", end with a space, which is dropped, so 8 are kept.
    QTest::newRow("cut, no space left at the end") << "Chega de saudade" << 9 << "Chega de";
    // The four UTF-8 bytes make one character that takes two QChars. Width 2 keeps it and "a", so
    // the width counts characters, not QChar units.
    QTest::newRow("a pair of surrogates is one character") << QString::fromUtf8(
                                                                  "\xF0\x9D\x84\x9E"
                                                                  "ab")
                                                           << 2
                                                           << QString::fromUtf8(
                                                                  "\xF0\x9D\x84\x9E"
                                                                  "a");
}

void MusicImport::fieldText() {
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, stored);
    QCOMPARE(musicimport::fieldText(text, width), stored);
}

void MusicImport::importsNewCds() {
    // The collection holds the artist Chico Buarque and his CD "Construção", numbered 7 and marked
    // "N".
    Shelf shelf({{"Chico Buarque"}, {{"Chico Buarque", "Construção", "N", "7"}}, {}, {}});
    // Each test uses a fresh CollectionImport built with false.
    musicimport::CollectionImport import(false);
    std::vector<CdProposal> cds = {
        proposed("chico buarque", "Ópera do Malandro", {"O Malandro", "Hino de Duran"}),
        proposed("Maria Bethânia", "Álibi", {"Álibi", "Explode Coração"}, "42")};
    cds[0].style = "MPB";
    cds[1].acquisition = "05/03/99";
    import.markExisting(cds);
    // The lower-case "chico buarque" matches the stored artist, but the title is new, so the CD is
    // not there yet.
    QCOMPARE(int(cds[0].existing), int(CdProposal::Existing::No));
    const auto outcome = import.run(cds);
    // Only Maria Bethânia is a new artist; the two CDs bring four songs between them.
    QCOMPARE(outcome.artists, 1);
    QCOMPARE(outcome.cds, 2);
    QCOMPARE(outcome.songs, 4);
    QVERIFY(outcome.skipped.isEmpty());
    tables::commitAll();
    const Snapshot after = snapshot(shelf.module);
    // The artist already there is not added again, and the CD takes its spelling.
    QCOMPARE(after.artists, (QStringList{"Chico Buarque", "Maria Bethânia"}));
    // CD fields are title|acquisition|artist|style|retirada|number. "Ópera do Malandro" takes 8,
    // one above the highest number 7, and the stored spelling of its artist. "Álibi" keeps its
    // typed number 42 and acquisition date.
    QCOMPARE(after.cds, (QStringList{"Construção||Chico Buarque||N|7",
                                     "Ópera do Malandro||Chico Buarque|MPB|N|8",
                                     "Álibi|05/03/99|Maria Bethânia||N|42"}));
    QCOMPARE(after.songs,
             (QStringList{"Chico Buarque|Ópera do Malandro|O Malandro",
                          "Chico Buarque|Ópera do Malandro|Hino de Duran",
                          "Maria Bethânia|Álibi|Álibi", "Maria Bethânia|Álibi|Explode Coração"}));
    // The search structure sees them: the file's triggers wrote it with the records.
    QCOMPARE(shelf.module.Musica->FindText(QStringLiteral("coracao"), 10).total, 1);
    QCOMPARE(shelf.module.CD->FindText(QStringLiteral("malandro"), 10).total, 1);
}

void MusicImport::marksAndSkipsWhatIsThere() {
    // The collection holds the artists Gal Costa and Ágata. "Fa-Tal" is stored with one song and
    // "Índia" with none.
    Shelf shelf({{"Gal Costa", "Ágata"},
                 {{"Gal Costa", "Fa-Tal", "N", "1"}, {"Gal Costa", "Índia", "N", "2"}},
                 {{"Gal Costa", "Fa-Tal", "Vapor Barato"}},
                 {}});
    musicimport::CollectionImport import(false);
    std::vector<CdProposal> cds = {proposed("GAL COSTA", "fa-tal", {"VAPOR BARATO"}),
                                   proposed("Gal Costa", "Índia", {"Índia", "Presente Cotidiano"}),
                                   proposed("Gal Costa", "índia", {"Outra"}),
                                   proposed("gal costa", "ÍNDIA", {"Outra vez"}),
                                   proposed("ágata", "Nova", {"Uma"})};
    import.markExisting(cds);
    using E = CdProposal::Existing;
    // "GAL COSTA - fa-tal" matches "Fa-Tal", which has songs; "Índia" matches a CD stored without
    // songs.
    QCOMPARE(int(cds[0].existing), int(E::WithSongs));
    QCOMPARE(int(cds[1].existing), int(E::WithoutSongs));
    // An accented letter in the other case is another letter: "índia" is not "Índia".
    QCOMPARE(int(cds[2].existing), int(E::No));
    // "ÍNDIA" differs from the earlier "Índia" only in unaccented letters, so it repeats proposal
    // 1.
    QCOMPARE(int(cds[3].existing), int(E::EarlierInList));
    // "ágata" is not "Ágata", so its CD is new and "ágata" becomes a second artist.
    QCOMPARE(int(cds[4].existing), int(E::No));
    // markExisting leaves the proposal already there with songs and the repeat unchosen.
    QCOMPARE(cds[0].chosen, false);
    QCOMPARE(cds[3].chosen, false);
    // Chosen all the same: the one with songs is skipped and said, the one without gets them.
    for (CdProposal& cd : cds) cd.chosen = true;
    const auto outcome = import.run(cds);
    tables::commitAll();
    QCOMPARE(outcome.skipped,
             (QStringList{"\"GAL COSTA - fa-tal\" já está na coleção com suas músicas; nada foi "
                          "acrescentado a ele.",
                          "\"gal costa - ÍNDIA\" aparece mais de uma vez na lista; só a primeira "
                          "foi importada."}));
    const Snapshot after = snapshot(shelf.module);
    // "Índia" receives its two songs under the stored spelling, and "índia" is written as a
    // separate CD.
    QCOMPARE(after.songs, (QStringList{"Gal Costa|Fa-Tal|Vapor Barato", "Gal Costa|Índia|Índia",
                                       "Gal Costa|Índia|Presente Cotidiano",
                                       "Gal Costa|índia|Outra", "ágata|Nova|Uma"}));
    QCOMPARE(after.artists, (QStringList{"Gal Costa", "Ágata", "ágata"}));
    // Only "índia" and "Nova" count as new CDs; "Índia" receives songs but is not counted.
    QCOMPARE(outcome.cds, 2);
}

void MusicImport::numbersFollowTheHighest() {
    // The highest number in use is 998: the next CDs take 999, then the lowest free ones.
    Shelf shelf({{"A"},
                 {{"A", "Um", "N", "998"},
                  {"A", "Dois", "N", "1"},
                  {"A", "Três", "N", "x"},
                  {"A", "Quatro", "N", "3"}},
                 {},
                 {}});
    musicimport::CollectionImport import(false);
    const std::vector<CdProposal> cds = {proposed("A", "n1", {}), proposed("A", "n2", {}),
                                         proposed("A", "typed", {}, "2"), proposed("A", "n3", {}),
                                         proposed("A", "n4", {})};
    import.run(cds);
    tables::commitAll();
    // The first four records are the stored ones. "x" is no number, so 998 is the highest: n1
    // takes 999, n2 the lowest free number 2, and typed keeps its "2" even though it repeats. n3
    // and n4 then take 4 and 5, since 3 is in use.
    QCOMPARE(
        snapshot(shelf.module).cds.mid(4),
        (QStringList{"n1||A||N|999", "n2||A||N|2", "typed||A||N|2", "n3||A||N|4", "n4||A||N|5"}));
}

void MusicImport::unreadableFilesMakeCdsIncomplete_data() {
    QTest::addColumn<audio::FolderContents>("contents");
    QTest::addColumn<QStringList>("cds");  // "x" when chosen|artist|title|songs|files unread
    QTest::addColumn<QStringList>("problems");

    // Builds an untagged track whose problem names only the file, as the proposal reports it.
    const auto bad = [](const QString& path) {
        audio::TrackTags t = tags(path, {}, {}, {}, 0);
        t.problem = QStringLiteral("O arquivo %1 não pôde ser lido como música.")
                        .arg(path.mid(path.lastIndexOf('/') + 1));
        return t;
    };
    // A sheet with a problem gets no tracks, as for one that could not be used.
    const auto sheet = [](const QString& path, const QByteArrayList& files,
                          const QString& problem) {
        audio::CueSheet s;
        s.path = path;
        s.file = path.toUtf8();
        s.performer = "Novos Baianos";
        s.title = "Acabou Chorare";
        s.files = files;
        if (problem.isEmpty()) s.tracks = {{1, "Brasil Pandeiro", {}}, {2, "Preta Pretinha", {}}};
        s.problem = problem;
        return s;
    };

    audio::FolderContents beside;
    // An unreadable file in the album's own folder leaves the CD unchosen and lists that file as
    // unread.
    beside.tracks = {tags("/m/Elis/01.mp3", "Elis Regina", "Falso Brilhante", "Um", 1),
                     bad("/m/Elis/02.mp3"),
                     tags("/m/Elis/03.mp3", "Elis Regina", "Falso Brilhante", "Três", 3)};
    QTest::newRow("a file beside an album's")
        << beside << QStringList{" |Elis Regina|Falso Brilhante|Um; Três|02.mp3"}
        << QStringList{"O arquivo 02.mp3 não pôde ser lido como música."};

    audio::FolderContents alone;
    // An unreadable file in another folder leaves the album chosen, with nothing listed as unread.
    alone.tracks = {tags("/m/Elis/01.mp3", "Elis Regina", "Falso Brilhante", "Um", 1),
                    bad("/m/Ruim/x.mp3")};
    QTest::newRow("a file alone in its folder")
        << alone << QStringList{"x|Elis Regina|Falso Brilhante|Um|"}
        << QStringList{"O arquivo x.mp3 não pôde ser lido como música."};

    audio::FolderContents twoAlbums;
    // Both albums of the folder are marked incomplete by the same unread file.
    twoAlbums.tracks = {tags("/m/Mix/1.mp3", "Gal Costa", "Fa-Tal", "Um", 1), bad("/m/Mix/2.mp3"),
                        tags("/m/Mix/3.mp3", "Jorge Ben", "Samba Esquema Novo", "Dois", 1)};
    QTest::newRow("a folder of two albums: both incomplete")
        << twoAlbums
        << QStringList{" |Gal Costa|Fa-Tal|Um|2.mp3", " |Jorge Ben|Samba Esquema Novo|Dois|2.mp3"}
        << QStringList{"O arquivo 2.mp3 não pôde ser lido como música."};

    audio::FolderContents damagedImage;
    // The sheet still proposes its tracks, but the CD is unchosen because the audio it names is
    // damaged.
    damagedImage.sheets = {sheet("/m/Img/disco.cue", {"/m/Img/disco.flac"}, {})};
    damagedImage.tracks = {bad("/m/Img/disco.flac")};
    QTest::newRow("the audio a sheet names is damaged")
        << damagedImage
        << QStringList{" |Novos Baianos|Acabou Chorare|Brasil Pandeiro; Preta Pretinha|disco.flac"}
        << QStringList{"O arquivo disco.flac não pôde ser lido como música."};

    const QString noTrack = QStringLiteral(
        "O arquivo cue disco.cue não tem nenhuma faixa de áudio; nada dele foi importado.");
    audio::FolderContents refusedSheet;
    // The refused sheet's imagem.flac is not proposed as a song; only solta.flac is, and the CD
    // stays chosen.
    refusedSheet.sheets = {sheet("/m/Img/disco.cue", {"/m/Img/imagem.flac"}, noTrack)};
    refusedSheet.tracks = {
        tags("/m/Img/imagem.flac", "Novos Baianos", "Acabou Chorare", "Imagem", 0),
        tags("/m/Img/solta.flac", "Novos Baianos", "Acabou Chorare", "Solta", 1)};
    QTest::newRow("a sheet refused: the audio it names is no song")
        << refusedSheet << QStringList{"x|Novos Baianos|Acabou Chorare|Solta|"}
        << QStringList{noTrack};

    const QString unopened =
        QStringLiteral("O arquivo cue disco.cue não pôde ser aberto; nada dele foi importado.");
    audio::FolderContents unreadSheet;
    // This sheet names no files. disco.flac, which shares the sheet's base name, is still not
    // proposed as a song.
    unreadSheet.sheets = {sheet("/m/Img/disco.cue", {}, unopened)};
    unreadSheet.tracks = {tags("/m/Img/disco.flac", "Novos Baianos", "Acabou Chorare", "Imagem", 0),
                          tags("/m/Img/solta.flac", "Novos Baianos", "Acabou Chorare", "Solta", 1)};
    QTest::newRow("a sheet not read: the audio under its name is no song")
        << unreadSheet << QStringList{"x|Novos Baianos|Acabou Chorare|Solta|"}
        << QStringList{unopened};
}

void MusicImport::unreadableFilesMakeCdsIncomplete() {
    QFETCH(audio::FolderContents, contents);
    QFETCH(QStringList, cds);
    QFETCH(QStringList, problems);
    const musicimport::Proposal proposal = musicimport::proposeFromFolder(contents);
    QStringList lines;
    for (const CdProposal& cd : proposal.cds)
        lines << QStringList{cd.chosen ? "x" : " ", cd.artist, cd.title,
                             cd.songs.join(QStringLiteral("; ")), cd.unreadable.join(", ")}
                     .join(QLatin1Char('|'));
    QCOMPARE(lines, cds);
    QCOMPARE(proposal.problems, problems);
}

// A CD stored with some of its songs receives, after them, those the folder has and it lacks
// (names compared with letters A to Z in either case alike); its own stay as they were.
void MusicImport::completesACdThatLacksSongs() {
    Shelf shelf({{"Gal Costa"},
                 {{"Gal Costa", "Fa-Tal", "N", "1"}},
                 {{"Gal Costa", "Fa-Tal", "Vapor Barato"}, {"Gal Costa", "Fa-Tal", "Pérola Negra"}},
                 {}});
    musicimport::CollectionImport import(false);
    // Two of the names repeat the stored songs in another case, and "PÉROLA NEGRA" differs from
    // "Pérola Negra" only in its accented letter.
    std::vector<CdProposal> cds = {proposed(
        "gal costa", "FA-TAL", {"VAPOR BARATO", "Fruta Gogoia", "Pérola Negra", "PÉROLA NEGRA"})};
    import.markExisting(cds);
    QCOMPARE(int(cds[0].existing), int(CdProposal::Existing::LacksSongs));
    // "É" is not "é": only A to Z fold.
    QCOMPARE(cds[0].lacking, (QStringList{"Fruta Gogoia", "PÉROLA NEGRA"}));
    // A CD that lacks songs stays chosen, so running the import completes it.
    QVERIFY(cds[0].chosen);
    const auto outcome = import.run(cds);
    tables::commitAll();
    // No new CD is counted: two songs are added and one CD is completed.
    QCOMPARE(outcome.cds, 0);
    QCOMPARE(outcome.songs, 2);
    QCOMPARE(outcome.completed, 1);
    QVERIFY(outcome.skipped.isEmpty());
    const Snapshot after = snapshot(shelf.module);
    QCOMPARE(after.songs,
             (QStringList{"Gal Costa|Fa-Tal|Vapor Barato", "Gal Costa|Fa-Tal|Pérola Negra",
                          "Gal Costa|Fa-Tal|Fruta Gogoia", "Gal Costa|Fa-Tal|PÉROLA NEGRA"}));
    // The CD record itself, including its number, is unchanged.
    QCOMPARE(after.cds, QStringList{"Fa-Tal||Gal Costa||N|1"});
    // Run again, it has them all.
    import.markExisting(cds);
    QCOMPARE(int(cds[0].existing), int(CdProposal::Existing::WithSongs));
    QVERIFY(!cds[0].chosen);
}

void MusicImport::refusesWhatCannotBeStored_data() {
    QTest::addColumn<CdProposal>("cd");
    QTest::addColumn<QString>("problem");
    // An artist of one space counts as none.
    QTest::newRow("no artist") << proposed(" ", "T", {}) << "O CD \"T\" não tem artista: digite-o.";
    QTest::newRow("no title") << proposed("A", "", {}) << "O CD de \"A\" não tem título: digite-o.";
    // A number wider than 3 characters is refused.
    QTest::newRow("a long number")
        << proposed("A", "T", {}, "1234") << "No CD \"A - T\", o número passa de 3 caracteres.";
    // Unlike fieldText, the import refuses a tab in a field instead of turning it into a space.
    QTest::newRow("a control character") << proposed("A\tB", "T", {})
                                         << "No CD \"A\tB - T\", o artista tem um caractere de "
                                            "controle.";
    CdProposal badDate = proposed("A", "T", {});
    // 31 February is refused as a date.
    badDate.acquisition = "31/02/99";
    QTest::newRow("a date that is none")
        << badDate << "No CD \"A - T\", a aquisição \"31/02/99\" não é uma data.";
}

void MusicImport::refusesWhatCannotBeStored() {
    QFETCH(CdProposal, cd);
    QFETCH(QString, problem);
    Shelf shelf({{}, {}, {}, {}});
    musicimport::CollectionImport import(false);
    QCOMPARE(import.problemOf(cd), problem);
    // Refused before anything is written.
    QVERIFY_THROWS_EXCEPTION(tables::TableError, import.run({proposed("B", "ok", {"x"}), cd}));
    tables::commitAll();
    // An empty Snapshot: not even the valid proposal left a record.
    QCOMPARE(snapshot(shelf.module), (Snapshot{}));
}

void MusicImport::failureAtEveryWriteLeavesTheFiles() {
    // The disk fills at every write in turn, from the first to past the last. The import either
    // completes, or fails once and leaves the three files as they were; or, when the disk fills
    // between the commits of two files and stays full, so that what was committed cannot be
    // taken back, it says so, and the same import run again completes it exactly.
    const Collection before = {{"Nara Leão"}, {{"Nara Leão", "Opinião", "N", "1"}}, {}, {}};
    std::vector<CdProposal> cds;
    // Twelve new CDs of two songs each, plus one song for the stored "Opinião": 13 CDs and 25
    // songs once complete.
    for (int i = 0; i < 12; ++i)
        cds.push_back(
            proposed(QStringLiteral("Artista %1").arg(i), QStringLiteral("CD %1").arg(i),
                     {QStringLiteral("Música A%1").arg(i), QStringLiteral("Música B%1").arg(i)}));
    cds.push_back(proposed("Nara Leão", "Opinião", {"Carcará"}));
    // Each attempt uses a new CollectionImport and skips markExisting, as numbersFollowTheHighest
    // does.
    auto runImport = [&] {
        musicimport::CollectionImport import(false);
        import.run(cds);
        tables::commitAll();
    };
    Snapshot complete;
    {
        Shelf shelf(before);
        runImport();
        complete = snapshot(shelf.module);
        QCOMPARE(complete.cds.size(), 13);
        QCOMPARE(complete.songs.size(), 25);
    }
    int untouched = 0, completedLater = 0;
    // writes is the index of the first failing write. The loop ends at the first count at which
    // the import completes, and the 500 cap stops it if the import never completes.
    for (int writes = 0;; ++writes) {
        QVERIFY(writes < 500);
        Shelf shelf(before);
        const Snapshot original = snapshot(shelf.module);
        QString failure;
        {
            // The failing disk lasts only for this block, so the snapshot below reads normally.
            faultvfs::FailingWrites full(SQLITE_FULL, writes);
            try {
                runImport();
            } catch (const tables::TableError& error) {
                failure = error.message();
            }
        }
        const Snapshot after = snapshot(shelf.module);
        // A run without failure must give exactly the complete result, and no later count is
        // tried.
        if (failure.isEmpty()) {
            QCOMPARE(after, complete);
            break;
        }
        // Each failure names the file whose write failed.
        QVERIFY2(failure.startsWith(QStringLiteral("Artista.DB: o disco está cheio")) ||
                     failure.startsWith(QStringLiteral("CD.db: o disco está cheio")) ||
                     failure.startsWith(QStringLiteral("Musica.db: o disco está cheio")),
                 qPrintable(failure));
        // Some counts fail before anything is committed, and the files stay exactly as they were.
        if (after == original) {
            ++untouched;
            continue;
        }
        // The disk filled between the commits of two files: the action's record is on the
        // disk, and the next start completes the import.
        QVERIFY2(failure.contains(QStringLiteral("da próxima vez que a coleção for aberta")),
                 qPrintable(failure));
        // The action's record is on disk. Closing every table and creating the module again
        // completes the import to exactly the full result.
        QVERIFY(tables::actionrecord::present({}));
        for (tables::Table* table :
             {shelf.module.Artista, shelf.module.CD, shelf.module.Retirada, shelf.module.Musica})
            table->Close();
        shelf.module.DataModuleCreate();
        QCOMPARE(snapshot(shelf.module), complete);
        ++completedLater;
    }
    qInfo(
        "disk full at each write: %d left the files untouched, %d were completed by the next "
        "start",
        untouched, completedLater);
    // Only the untouched case is required to occur; completedLater may stay 0.
    QVERIFY(untouched > 0);
}

void MusicImport::appendRecordsStoresAsThePostLoop() {
    // The same rows, appended one by one as the CD register posts them and in one call.
    const std::vector<QStringList> rows = {
        {"Título", "01/02/03", "Artista", "Estilo", "N", "1"},
        {"", "  /  /  ", "", "", "S", ""},
        {QString(50, QChar(u'x')), "29/02/00", "Ç", QString(25, QChar(u'y')), "N", "12345"}};
    // Each call gets a fresh folder and module holding one record "antes", so the rows follow an
    // existing one. An empty list is returned when AppendRecords reports another count than it was
    // given.
    auto stored = [&](bool oneCall) -> QStringList {
        CollectionFolder folder;
        TDataModule1 module;
        module.DataModuleCreate();
        tables::Table* cd = module.CD;
        addRecord(cd, {"titulo"}, {"antes"});
        if (oneCall) {
            if (cd->AppendRecords(rows).size() != rows.size()) return {};
        } else {
            for (const QStringList& row : rows) {
                cd->Append();
                // Each value goes to the field at the same position as in the row.
                for (int i = 0; i < row.size(); ++i) cd->Fields()[size_t(i)]->SetAsString(row[i]);
                cd->Post();
            }
        }
        tables::commitAll();
        // The records joined by line, then the record count, so a difference in either shows.
        return QStringList{records(cd).join(QLatin1Char('\n')), QString::number(cd->RecordCount())};
    };
    QCOMPARE(stored(true), stored(false));
    // A date that is none refuses the whole call.
    CollectionFolder folder;
    TDataModule1 module;
    module.DataModuleCreate();
    // The second row's date 99/99/99 refuses the call, and the first row is not stored either.
    QVERIFY_THROWS_EXCEPTION(
        tables::TableError,
        module.CD->AppendRecords({rows[0], {"t", "99/99/99", "a", "", "N", ""}}));
    QCOMPARE(module.CD->RecordCount(), 0);
}

QTEST_MAIN(MusicImport)
#include "tst_musicimport.moc"
