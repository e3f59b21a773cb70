/*
 * Checks proposed CDs against the collection and appends the chosen ones to the Artista, CD and
 * Musica tables. storedCd and storedArtist find candidates through an index under its collation,
 * then keep only a record equal but for A to Z case. markExisting uses those lookups to label each
 * proposal. run checks and collects the rows of all three tables in memory and writes nothing
 * until its loop ends, then appends and commits them together, abandoning every table's writes on
 * a TableError. Automatic CD numbers come from the set of numbers in use, which is read from the
 * CD table the first time a number is needed.
 */
#include "collectionimport.h"

#include <QHash>

#include "common/foldaz.h"
#include "data/catalogue.h"
#include "platform/tables/collation.h"
#include "platform/tables/sharedfile.h"
#include "platform/tables/shortdate.h"
#include "platform/tables/tableerror.h"

namespace musicimport {

namespace {

// Highest number handed out by counting up; once it is reached, the lowest free number from 1 is
// used instead.
constexpr int kHighestNumber = 999;

// Each table object keeps the index set here for its whole life, and the FindKey calls below pass
// keys in that index's fields.
std::unique_ptr<tables::Table> opened(const QString& table, const QString& index, bool exclusive) {
    auto t = std::make_unique<tables::Table>();
    t->SetTableName(catalogue::tableEntry(table).fileName);
    t->SetExclusive(exclusive);
    t->Open();
    t->SetIndexName(index);
    return t;
}

// A record's texts in the table's field order, from the values by field name.
QStringList row(const tables::Table& table, const QHash<QString, QString>& values) {
    QStringList texts;
    // A field absent from values gets an empty text, since QHash::value returns a default QString;
    // keys are lower-case field names, so callers lower theirs too.
    for (const tables::Field* field : table.Fields())
        texts << values.value(field->FieldName().toLower());
    return texts;
}

QString key(const QString& artist, const QString& title) {
    // The separator keeps pairs apart: ("ab", "c") and ("a", "bc") give different keys. Folding
    // makes proposals that differ only in A to Z case the same CD.
    return foldAZ(artist) + QChar(0x1f) + foldAZ(title);
}

QString named(const CdProposal& cd) {
    return QStringLiteral("\"%1 - %2\"").arg(cd.artist, cd.title);
}

// A date left blank: no digit in it, only blanks and separators ("  /  /  ").
bool blankDate(const QString& text) {
    // An empty text has no digit and so counts as blank.
    for (QChar c : text)
        if (c.isDigit()) return false;
    return true;
}

bool hasControl(const QString& text) {
    for (QChar c : text)
        if (c.unicode() <= 0x1F || (c.unicode() >= 0x7F && c.unicode() <= 0x9F)) return true;
    return false;
}

}  // namespace

CollectionImport::CollectionImport(bool exclusive) {
    using namespace catalogue;
    artista_ = opened(artista::table, index::iartista, exclusive);
    cd_ = opened(cd::table, index::iartista_titulo, exclusive);
    musica_ = opened(musica::table, index::iartistatitulo, exclusive);
}

CollectionImport::~CollectionImport() = default;

std::optional<CollectionImport::StoredCd> CollectionImport::storedCd(const QString& artist,
                                                                     const QString& title) {
    using namespace catalogue;
    // The index finds the records equal under its collation (letter case aside); of those,
    // the one equal letter for letter but for the case of A to Z.
    if (!cd_->FindKey({artist, title})) return std::nullopt;
    std::optional<StoredCd> found;
    // Records equal under the collation follow one another in the index, so the first record that
    // differs ends the search.
    while (!cd_->Eof()) {
        const QString a = cd_->FieldByName(cd::Artista).AsString();
        const QString t = cd_->FieldByName(cd::Titulo).AsString();
        if (tables::compareText(a, artist) != 0 || tables::compareText(t, title) != 0) break;
        if (equalFoldedAZ(a, artist) && equalFoldedAZ(t, title)) {
            found = StoredCd{a, t, {}};
            break;
        }
        cd_->Next();
    }
    if (!found) return found;
    // Songs are looked up under the stored spelling. A song record the index matches but that
    // differs in more than A to Z case is passed over, not counted.
    if (musica_->FindKey({found->artist, found->title})) {
        while (!musica_->Eof()) {
            const QString a = musica_->FieldByName(musica::Artista).AsString();
            const QString t = musica_->FieldByName(musica::Titulo).AsString();
            if (tables::compareText(a, found->artist) != 0 ||
                tables::compareText(t, found->title) != 0)
                break;
            if (equalFoldedAZ(a, found->artist) && equalFoldedAZ(t, found->title))
                found->songs << musica_->FieldByName(musica::Musica).AsString();
            musica_->Next();
        }
    }
    return found;
}

QStringList CollectionImport::lackingSongs(const StoredCd& stored, const QStringList& proposed) {
    QHash<QString, int> have;
    // Counting per folded name lets one stored song cover only one proposal of that name. For
    // example, stored {"Intro"} and proposed {"intro", "Intro", "Outro"} give lacking {"Intro",
    // "Outro"}. operator[] starts unseen names at zero, so they are lacking.
    for (const QString& song : stored.songs) ++have[foldAZ(song)];
    QStringList lacking;
    for (const QString& song : proposed) {
        int& left = have[foldAZ(fieldText(song, kNameWidth))];
        if (left > 0) {
            --left;
        } else {
            lacking << song;
        }
    }
    return lacking;
}

std::optional<QString> CollectionImport::storedArtist(const QString& artist) {
    using namespace catalogue;
    if (!artista_->FindKey({artist})) return std::nullopt;
    while (!artista_->Eof()) {
        const QString a = artista_->FieldByName(artista::Artista).AsString();
        if (tables::compareText(a, artist) != 0) break;
        if (equalFoldedAZ(a, artist)) return a;
        artista_->Next();
    }
    return std::nullopt;
}

void CollectionImport::markExisting(std::vector<CdProposal>& cds) {
    using E = CdProposal::Existing;
    // Keyed by key(), so a repeat in other A to Z case is EarlierInList and is not looked up in
    // the collection again.
    QHash<QString, bool> earlier;
    for (CdProposal& cd : cds) {
        const QString k = key(cd.artist, cd.title);
        // Cleared first, so a proposal marked again does not keep an old list.
        cd.lacking.clear();
        if (earlier.contains(k)) {
            cd.existing = E::EarlierInList;
        } else if (const auto stored = storedCd(cd.artist, cd.title)) {
            cd.lacking = lackingSongs(*stored, cd.songs);
            // A stored CD without songs is WithoutSongs even though every proposed song is
            // lacking.
            if (stored->songs.isEmpty()) {
                cd.existing = E::WithoutSongs;
            } else if (cd.lacking.isEmpty()) {
                cd.existing = E::WithSongs;
            } else {
                cd.existing = E::LacksSongs;
            }
        } else {
            cd.existing = E::No;
        }
        earlier.insert(k, true);
        // A CD that is there with its songs is not proposed for import.
        if (cd.existing == E::WithSongs || cd.existing == E::EarlierInList) cd.chosen = false;
    }
}

QString CollectionImport::problemOf(const CdProposal& cd) const {
    const QString which = named(cd);
    // The checks run in order and the first failure is returned. Blank-only artists and titles
    // count as missing.
    if (cd.artist.trimmed().isEmpty())
        return QStringLiteral("O CD \"%1\" não tem artista: digite-o.").arg(cd.title);
    if (cd.title.trimmed().isEmpty())
        return QStringLiteral("O CD de \"%1\" não tem título: digite-o.").arg(cd.artist);
    const struct {
        const QString& text;
        const char* field;
        int width;
    } fields[] = {{cd.artist, "o artista", kNameWidth},
                  {cd.title, "o título", kNameWidth},
                  {cd.style, "o estilo", kStyleWidth},
                  {cd.number, "o número", kNumberWidth}};
    for (const auto& f : fields) {
        if (hasControl(f.text))
            return QStringLiteral("No CD %1, %2 tem um caractere de controle.")
                .arg(which, QString::fromUtf8(f.field));
        if (characters(fieldText(f.text, 0)) > f.width)
            return QStringLiteral("No CD %1, %2 passa de %3 caracteres.")
                .arg(which, QString::fromUtf8(f.field))
                .arg(f.width);
    }
    const tables::ShortDateFormat format = tables::ShortDateFormat::program();
    // A blank date passes. Otherwise the text must convert under the program's short date format,
    // with today as reference.
    if (!blankDate(cd.acquisition) &&
        !tables::convertShortDate(cd.acquisition, format, QDate::currentDate()))
        return QStringLiteral("No CD %1, a aquisição \"%2\" não é uma data.")
            .arg(which, cd.acquisition);
    return {};
}

QString CollectionImport::nextFreeNumber(std::set<int>& used, int& highest) {
    // With highest 41 this gives "42". Once highest is 999 or more, 1 to 999 are searched for the
    // first unused number; when all are used the empty text is returned and nothing is recorded.
    int number = 0;
    if (highest < kHighestNumber) {
        number = highest + 1;
    } else {
        for (int n = 1; n <= kHighestNumber && number == 0; ++n)
            if (!used.count(n)) number = n;
    }
    if (number == 0) return {};
    used.insert(number);
    highest = std::max(highest, number);
    return QString::number(number);
}

CollectionImport::Outcome CollectionImport::run(const std::vector<CdProposal>& cds) {
    using namespace catalogue;
    Outcome outcome;
    std::vector<QStringList> artistRows, cdRows, songRows;
    QHash<QString, QString> artistsAdded;  // folded name → spelling added
    QHash<QString, bool> cdsTaken;
    // Loaded only when a CD first needs a number. After that, typed numbers are added as they
    // come, so later automatic numbers avoid them.
    std::optional<std::set<int>> used;
    int highest = 0;

    auto addSongs = [&](const QString& artist, const QString& title, const QStringList& songs) {
        for (const QString& song : songs) {
            songRows.push_back(row(*musica_, {{QString(musica::Artista).toLower(), artist},
                                              {QString(musica::Titulo).toLower(), title},
                                              {QString(musica::Musica).toLower(), song}}));
            ++outcome.songs;
        }
    };

    for (const CdProposal& cd : cds) {
        if (!cd.chosen) continue;
        // A problem throws before any file is written, since rows are only appended after the
        // loop.
        if (const QString why = problemOf(cd); !why.isEmpty()) throw tables::TableError(why);
        const QString k = key(cd.artist, cd.title);
        // A second proposal of the same CD is reported in skipped and adds nothing.
        if (cdsTaken.contains(k)) {
            outcome.skipped << QStringLiteral(
                                   "%1 aparece mais de uma vez na lista; só a "
                                   "primeira foi importada.")
                                   .arg(named(cd));
            continue;
        }
        cdsTaken.insert(k, true);
        // A CD already stored receives only its lacking songs, under the stored spelling so they
        // join its records. completed counts only CDs that already had songs.
        if (const auto stored = storedCd(cd.artist, cd.title)) {
            const QStringList lacking = lackingSongs(*stored, cd.songs);
            if (lacking.isEmpty()) {
                outcome.skipped << QStringLiteral(
                                       "%1 já está na coleção com suas músicas; "
                                       "nada foi acrescentado a ele.")
                                       .arg(named(cd));
            } else {
                // The songs it lacks go after its own: the song file keeps a CD's songs in the
                // order they were stored, and the stored ones are not touched.
                if (!stored->songs.isEmpty()) ++outcome.completed;
                addSongs(stored->artist, stored->title, lacking);
            }
            continue;
        }

        // The stored spelling, or the one added earlier in this run, is reused. If "ABBA" was
        // added earlier, a later "abba" is written as "ABBA" and the artist row is added once.
        QString artist = cd.artist.trimmed();
        if (const auto spelled = storedArtist(artist)) {
            artist = *spelled;
        } else if (const auto added = artistsAdded.find(foldAZ(artist));
                   added != artistsAdded.end()) {
            artist = *added;
        } else {
            artistsAdded.insert(foldAZ(artist), artist);
            artistRows.push_back(row(*artista_, {{QString(artista::Artista).toLower(), artist}}));
            ++outcome.artists;
        }

        QString number = cd.number.trimmed();
        if (number.isEmpty()) {
            if (!used) {
                used.emplace();
                // Texts that are not positive whole numbers are left out of the set.
                for (const QString& n : cd_->FieldValues(cd::Numero)) {
                    bool ok = false;
                    const int value = n.trimmed().toInt(&ok);
                    // Zero and negative values are ignored, so 1 is the lowest number ever counted
                    // as used.
                    if (ok && value > 0) {
                        used->insert(value);
                        highest = std::max(highest, value);
                    }
                }
            }
            number = nextFreeNumber(*used, highest);
        } else if (used) {
            bool ok = false;
            const int value = number.toInt(&ok);
            if (ok && value > 0) {
                used->insert(value);
                highest = std::max(highest, value);
            }
        }
        // A new CD is written with Retirada "N", not lent.
        cdRows.push_back(row(*cd_, {{QString(cd::Titulo).toLower(), cd.title.trimmed()},
                                    {QString(cd::Aquisicao).toLower(), cd.acquisition},
                                    {QString(cd::Artista).toLower(), artist},
                                    {QString(cd::Estilo).toLower(), cd.style.trimmed()},
                                    {QString(cd::Retirada).toLower(), QStringLiteral("N")},
                                    {QString(cd::Numero).toLower(), number}}));
        ++outcome.cds;
        addSongs(artist, cd.title.trimmed(), cd.songs);
    }

    // One action over the three files: every file holds all of it or none, even after a crash
    // between their commits (tables::commitAll writes the action's record first). A failure
    // takes back what this import had written.
    tables::Table* const order[] = {artista_.get(), cd_.get(), musica_.get()};
    // Pairs each table with its rows, in the same order as the tables above.
    const std::vector<QStringList>* const rows[] = {&artistRows, &cdRows, &songRows};
    try {
        for (int i = 0; i < 3; ++i) order[i]->AppendRecords(*rows[i]);
        tables::commitAll();
    } catch (const tables::TableError&) {
        // Every table's writes are abandoned, including those whose append never started, and the
        // error is raised again to the caller.
        for (tables::Table* table : order) table->AbandonWrites();
        throw;
    }
    return outcome;
}

}  // namespace musicimport
