// sonorelo-soakchild DIR JOURNAL SEQUENCE
//
// The working half of the crash soak (bench/soak.sh): opens the four tables of the collection
// in DIR through the data module, exclusively, as the program does, creates the fourteen
// indexes, and then does random user actions for ever, one per handler, inside a running
// event loop, so that each action's writes gather in one transaction per file, which the
// engine commits when the loop is about to wait. Before an action touches the files it journals the
// state in which it will leave every record it touches; once the loop has waited after it, it
// journals that the action is committed (see soakjournal.h). It runs until it is killed.
// SEQUENCE is the number its random choices start from, so that a run can be repeated.
//
// Every value is within its field's width, dates are within 2000-2029 (so the two-digit year
// of the short date format is unambiguous), and the field that tells the records of a table
// apart holds a text the child never gives twice in a run (it ends in a token).
//
// The artist rename and delete cascades, the CD song-title cascade and the lent flag of a loan
// and a return are the windows' own functions (registers/cascade.h, loans/cdflag.h), given what
// the windows give them, so that the bulk writes the windows really do are the ones killed. The
// child keeps its own model of the four tables and predicts from it what each action leaves,
// for the journal; every 25 actions all four tables are read back and compared with the model,
// so a cascade that touches the wrong records is caught. A disagreement, an exception or a
// failed commit ends the child with status 3 and a message on standard error, so that the soak
// tells an engine that loses track of records from one that loses them in a crash.
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "common/foldaz.h"
#include "data/catalogue.h"
#include "data/datamodule.h"
#include "loans/cdflag.h"
#include "names.h"
#include "platform/tables/collation.h"
#include "platform/tables/commitscheduler.h"
#include "platform/tables/shortdate.h"
#include "platform/tables/tableerror.h"
#include "registers/cascade.h"
#include "soakjournal.h"

namespace {

using Values = std::vector<QString>;

[[noreturn]] void fatal(const QString& message) {
    std::fprintf(stderr, "sonorelo-soakchild: %s\n", message.toUtf8().constData());
    std::fflush(stderr);
    ::_exit(3);
}

// Names beyond the benchmark's word lists: letters outside Windows-1252, other scripts, and a
// character outside the Basic Multilingual Plane (one character, two UTF-16 units).
const std::vector<QString>& worldNames() {
    static const std::vector<QString> names = [] {
        std::vector<QString> list;
        for (const char* name :
             {"Łucja Kowalska", "Şebnem Ferah", "Dvořák Ensemble", "Đorđe Balašević",
              "Дмитрий Шостакович", "Μίκης Θεοδωράκης", "坂本龍一", "Banda 🎸 Elétrica",
              "Zoë e os ÉTOILES", "ÉRICA E ÍCARO", "érica e ícaro", "Øystein Ærø", "Ñandú"})
            list.push_back(QString::fromUtf8(name));
        return list;
    }();
    return names;
}

// The number of characters, a surrogate pair counting as one, as the engine counts widths.
int characters(const QString& text) {
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++count)
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
    return count;
}

QString firstCharacters(const QString& text, int count) {
    qsizetype i = 0;
    for (int taken = 0; i < text.size() && taken < count; ++taken)
        i += (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2
                                                                                                : 1;
    return text.left(i);
}

// A text and a token that fit the width together: "Maria Bethânia kqa".
QString withToken(const QString& text, const QString& token, int width) {
    const int room = width - 1 - characters(token);
    return firstCharacters(text, room).trimmed() + QLatin1Char(' ') + token;
}

// Changes the case of some of the letters A to Z only: the name stays equal under the fold of
// the cascades and becomes another name exactly.
QString asciiCaseVariant(names::Rng& rng, const QString& text) {
    QString variant = text;
    for (QChar& c : variant) {
        if (!rng.chance(0.5)) continue;
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - ('a' - 'A'));
        else if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return variant;
}

// The order in which the child made its records of one kind ("c12" before "c103"), which is
// the order of their row ids and so the order of records with equal keys in an index.
int madeAt(const QString& id) { return id.mid(1).toInt(); }

// What the child believes one table holds: its records by the child's own id.
struct TableModel {
    const catalogue::TableEntry* entry = nullptr;
    tables::Table* table = nullptr;
    int identity = 0;
    QString keyIndex;            // an index on which the record is found by FindKey
    std::vector<int> keyFields;  // its fields, as positions in the record
    std::map<QString, Values> live;

    int field(const char* name) const {
        for (size_t i = 0; i < entry->fields.size(); ++i)
            if (entry->fields[i].def.name == QLatin1String(name)) return int(i);
        fatal(QStringLiteral("no field %1 in %2").arg(QLatin1String(name), entry->name));
    }
    bool isDate(int position) const {
        return entry->fields[size_t(position)].def.type == tables::FieldType::Date;
    }
};

class Soak {
  public:
    Soak(const QString& journalPath, std::uint32_t sequence)
        : journal_(journalPath), rng_(sequence) {}

    void start();

  private:
    // The loop of actions.
    void awaitCommit();
    void onAboutToBlock();
    void afterCommit();
    void runAction();

    // Journal and model.
    void begin(const QString& what, std::vector<soak::Change> changes);
    void applyPlanned();
    QString nextToken();
    QString newId(QChar kind) { return QString(kind) + QString::number(++records_); }

    // Reaching and changing records through the tables.
    QString identityOf(const TableModel& model) const;
    void locate(TableModel& model, const QString& id);
    void setFields(TableModel& model, const Values& values, const Values* before);
    void expectCurrent(TableModel& model, const Values& values, const QString& doing) const;
    QString shown(const TableModel& model, int position, const QString& value) const;
    void insert(TableModel& model, const Values& values);
    void update(TableModel& model, const QString& id, const Values& values);
    void remove(TableModel& model, const QString& id);
    void expectLeftAtEnd(const TableModel& model, const char* walkIndex);
    std::optional<QString> firstCDOf(const QString& artist, const QString& title) const;
    void expectOnCD(const QString& id);
    void verifyAll();

    std::optional<QString> pick(const TableModel& model);
    std::optional<QString> pickWhere(const TableModel& model,
                                     const std::function<bool(const Values&)>& wanted);

    // New values.
    QString freshArtistName();
    QString randomDate(double emptyChance);
    Values newCD(const QString& artist);
    Values newSong(const Values& cd);

    // The actions: each plans its changes from the model, journals them, does them.
    bool addArtist();
    bool addCD();
    bool addCDWithSongs(int cds, int songsEach, const QString& what);
    bool addSong();
    bool lend();
    bool giveBack();
    bool renameArtist();
    bool deleteArtist();
    bool editCD();
    bool deleteOne(TableModel& model, const QString& what, size_t shown);
    bool editSong();
    bool editLoan();

    TDataModule1 module_;
    soak::JournalWriter journal_;
    names::Rng rng_;
    TableModel artists_, cds_, loans_, songs_;
    std::set<QString> usedArtistNames_;
    std::uint32_t tokens_ = 0;
    int records_ = 0;
    int action_ = 0;
    soak::Intent planned_;
    bool awaitingWait_ = false;
};

void Soak::start() {
    // The windows' functions reach the tables through the program's data module.
    DataModule1 = &module_;
    module_.DataModuleCreate();
    const auto bind = [](TableModel& model, tables::Table* table, const char* keyIndex,
                         std::initializer_list<const char*> keyFields) {
        model.entry = &catalogue::tableEntry(table->objectName());
        model.table = table;
        model.identity = soak::identityColumn(*model.entry);
        model.keyIndex = QLatin1String(keyIndex);
        for (const char* name : keyFields) model.keyFields.push_back(model.field(name));
    };
    bind(artists_, module_.Artista, "iartista", {"Artista"});
    bind(cds_, module_.CD, "iartista_titulo", {"Artista", "Titulo"});
    bind(loans_, module_.Retirada, "iresponsavel", {"Responsavel"});
    bind(songs_, module_.Musica, "imusica", {"Musica"});

    begin(QStringLiteral("create the fourteen indexes"), {});
    for (const catalogue::IndexEntry& index : catalogue::indexEntries()) module_.addIndex(index);
    for (const catalogue::SearchEntry& search : catalogue::searchEntries())
        module_.addSearch(search);
    // The next action waits for the loop to be about to block: the engine commits at that
    // moment (and from a zero timer set by the first write of each transaction), and the
    // commit line is written from a timer started then, after every slot of the signal ran.
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     [this] { onAboutToBlock(); });
    applyPlanned();
    awaitCommit();
}

void Soak::awaitCommit() { awaitingWait_ = true; }

void Soak::onAboutToBlock() {
    if (!awaitingWait_) return;
    awaitingWait_ = false;
    QTimer::singleShot(0, [this] { afterCommit(); });
}

void Soak::afterCommit() {
    try {
        journal_.append(soak::committedLine(action_));
        ++action_;
        if (action_ % 25 == 0) verifyAll();
        runAction();
        awaitCommit();
    } catch (const tables::TableError& error) {
        fatal(
            QStringLiteral("action %1 (%2): %3").arg(action_).arg(planned_.what, error.message()));
    } catch (const std::exception& error) {
        fatal(QStringLiteral("action %1 (%2): %3")
                  .arg(action_)
                  .arg(planned_.what, QString::fromUtf8(error.what())));
    }
}

void Soak::runAction() {
    // Each returns false when the tables hold nothing it could work on; then another is drawn.
    struct Choice {
        int weight;
        std::function<bool()> act;
    };
    const std::vector<Choice> choices = {
        {12, [this] { return addArtist(); }},
        {10, [this] { return addCD(); }},
        {6,
         [this] {
             return addCDWithSongs(1, 1 + int(rng_.below(12)),
                                   QStringLiteral("add a CD with its songs"));
         }},
        {1,
         [this] {
             return addCDWithSongs(4, 15,
                                   QStringLiteral("add a box of four CDs with fifteen songs each"));
         }},
        {8, [this] { return addSong(); }},
        {5, [this] { return lend(); }},
        {3, [this] { return giveBack(); }},
        {5, [this] { return renameArtist(); }},
        {2, [this] { return deleteArtist(); }},
        {6, [this] { return editCD(); }},
        {3, [this] { return deleteOne(cds_, QStringLiteral("delete CD "), 0); }},
        {4, [this] { return editSong(); }},
        {4, [this] { return deleteOne(songs_, QStringLiteral("delete song "), 2); }},
        {3, [this] { return editLoan(); }},
    };
    int total = 0;
    for (const Choice& choice : choices) total += choice.weight;
    for (;;) {
        int draw = int(rng_.below(std::uint32_t(total)));
        for (const Choice& choice : choices) {
            if (draw < choice.weight) {
                if (choice.act()) {
                    applyPlanned();
                    return;
                }
                break;
            }
            draw -= choice.weight;
        }
    }
}

// ---- journal and model ----------------------------------------------------------------------

void Soak::begin(const QString& what, std::vector<soak::Change> changes) {
    planned_ = soak::Intent{action_, what, std::move(changes)};
    journal_.append(soak::intentLine(planned_));
}

void Soak::applyPlanned() {
    for (const soak::Change& change : planned_.changes) {
        TableModel& model = change.table == artists_.entry->name ? artists_
                            : change.table == cds_.entry->name   ? cds_
                            : change.table == loans_.entry->name ? loans_
                                                                 : songs_;
        if (change.values)
            model.live[change.id] = *change.values;
        else
            model.live.erase(change.id);
    }
}

QString Soak::nextToken() {
    // Three or more small letters, never the same twice in a run.
    std::uint32_t n = tokens_++;
    QString token;
    for (int i = 0; i < 3 || n > 0; ++i) {
        token.prepend(QChar('a' + int(n % 26)));
        n /= 26;
    }
    return token;
}

// ---- reaching and changing records ----------------------------------------------------------

QString Soak::identityOf(const TableModel& model) const {
    return model.table->Fields()[size_t(model.identity)]->AsString();
}

// Makes the record current: by FindKey on an index that holds it, or by walking from the first
// record in one of the table's orders, stepping past the records with an equal key.
void Soak::locate(TableModel& model, const QString& id) {
    const Values& values = model.live.at(id);
    const QString identity = values[size_t(model.identity)];
    tables::Table& table = *model.table;
    if (rng_.chance(0.5)) {
        table.SetIndexName(model.keyIndex);
        QStringList keys;
        for (int position : model.keyFields) keys << values[size_t(position)];
        if (!table.FindKey(keys))
            fatal(QStringLiteral("%1: FindKey on %2 does not find %3")
                      .arg(model.entry->name, model.keyIndex, keys.join(QStringLiteral(" | "))));
    } else {
        std::vector<QString> orders{QString()};
        for (const catalogue::IndexEntry& index : catalogue::indexEntries())
            if (index.table == model.entry->name) orders.push_back(index.name);
        table.SetIndexName(rng_.pick(orders));
        table.First();
    }
    while (!table.Eof() && identityOf(model) != identity) table.Next();
    if (table.Eof())
        fatal(QStringLiteral("%1: record %2 (%3) not found in order '%4'")
                  .arg(model.entry->name, id, identity, table.IndexName()));
}

QString Soak::shown(const TableModel& model, int position, const QString& value) const {
    if (!model.isDate(position) || value.isEmpty()) return value;
    return tables::ShortDateFormat::program().format(QDate::fromString(value, Qt::ISODate));
}

// Sets the fields whose value differs from `before` (every field when there is none), as a
// user typing into the window would.
void Soak::setFields(TableModel& model, const Values& values, const Values* before) {
    const auto& fields = model.table->Fields();
    for (size_t i = 0; i < values.size(); ++i) {
        if (before && (*before)[i] == values[i]) continue;
        if (model.isDate(int(i)) && values[i].isEmpty())
            fields[i]->Clear();
        else
            fields[i]->SetAsString(shown(model, int(i), values[i]));
    }
}

void Soak::expectCurrent(TableModel& model, const Values& values, const QString& doing) const {
    const auto& fields = model.table->Fields();
    for (size_t i = 0; i < values.size(); ++i) {
        const QString wanted = shown(model, int(i), values[i]);
        if (fields[i]->AsString() != wanted)
            fatal(QStringLiteral("%1 %2: field %3 reads '%4' after Post, '%5' was set")
                      .arg(doing, model.entry->name, fields[i]->FieldName(), fields[i]->AsString(),
                           wanted));
    }
}

void Soak::insert(TableModel& model, const Values& values) {
    model.table->Append();
    setFields(model, values, nullptr);
    model.table->Post();
    expectCurrent(model, values, QStringLiteral("appending to"));
}

void Soak::update(TableModel& model, const QString& id, const Values& values) {
    locate(model, id);
    model.table->Edit();
    setFields(model, values, &model.live.at(id));
    model.table->Post();
    expectCurrent(model, values, QStringLiteral("editing"));
}

void Soak::remove(TableModel& model, const QString& id) {
    locate(model, id);
    model.table->Delete();
}

// A cascade leaves its table where the windows' loop leaves it: on the walk's index, past the
// last record.
void Soak::expectLeftAtEnd(const TableModel& model, const char* walkIndex) {
    if (model.table->IndexName() != QLatin1String(walkIndex) || !model.table->Eof())
        fatal(QStringLiteral("%1: the cascade left the table on '%2'%3, not past the end of %4")
                  .arg(model.entry->name, model.table->IndexName(),
                       model.table->Eof() ? QString() : QStringLiteral(" before its end"),
                       QLatin1String(walkIndex)));
}

// The CD whose lent flag a loan of (artist, title) sets: the first of that pair, equal under the
// indexes' collation, in iartista_titulo order, i.e. the one made first.
std::optional<QString> Soak::firstCDOf(const QString& artist, const QString& title) const {
    const size_t artistField = size_t(cds_.field("Artista")),
                 titleField = size_t(cds_.field("Titulo"));
    std::optional<QString> first;
    for (const auto& [id, values] : cds_.live)
        if (tables::compareText(values[artistField], artist) == 0 &&
            tables::compareText(values[titleField], title) == 0 &&
            (!first || madeAt(id) < madeAt(*first)))
            first = id;
    return first;
}

// The lent flag was set on the CD the model predicts, which the CD table is left on.
void Soak::expectOnCD(const QString& id) {
    tables::Table& table = *cds_.table;
    const QString wanted = cds_.live.at(id)[size_t(cds_.identity)];
    if (table.Eof() || identityOf(cds_) != wanted)
        fatal(QStringLiteral("CD: the lent flag went to '%1', the model expected '%2'")
                  .arg(table.Eof() ? QStringLiteral("(no record)") : identityOf(cds_), wanted));
}

// Reads every table in its file's order and compares it with the model.
void Soak::verifyAll() {
    for (TableModel* model : {&artists_, &cds_, &loans_, &songs_}) {
        std::map<QString, Values> expected;
        for (const auto& [id, values] : model->live) {
            Values display;
            for (size_t i = 0; i < values.size(); ++i)
                display.push_back(shown(*model, int(i), values[i]));
            expected[values[size_t(model->identity)]] = display;
        }
        tables::Table& table = *model->table;
        table.SetIndexName(QString());
        size_t seen = 0;
        for (table.First(); !table.Eof(); table.Next()) {
            ++seen;
            Values found;
            for (tables::Field* field : table.Fields()) found.push_back(field->AsString());
            const auto it = expected.find(found[size_t(model->identity)]);
            if (it == expected.end() || it->second != found)
                fatal(QStringLiteral("%1 holds a record the child did not leave there: %2")
                          .arg(model->entry->name, found[size_t(model->identity)]));
        }
        if (seen != expected.size() || table.RecordCount() != int(expected.size()))
            fatal(QStringLiteral("%1 holds %2 records (RecordCount %3), the child left %4")
                      .arg(model->entry->name)
                      .arg(seen)
                      .arg(table.RecordCount())
                      .arg(expected.size()));
    }
}

std::optional<QString> Soak::pick(const TableModel& model) {
    if (model.live.empty()) return std::nullopt;
    auto it = model.live.begin();
    std::advance(it, rng_.below(std::uint32_t(model.live.size())));
    return it->first;
}

std::optional<QString> Soak::pickWhere(const TableModel& model,
                                       const std::function<bool(const Values&)>& wanted) {
    std::vector<QString> ids;
    for (const auto& [id, values] : model.live)
        if (wanted(values)) ids.push_back(id);
    if (ids.empty()) return std::nullopt;
    return rng_.pick(ids);
}

// ---- new values -----------------------------------------------------------------------------

QString Soak::freshArtistName() {
    for (;;) {
        QString name;
        const std::uint32_t kind = rng_.below(10);
        if (kind < 2 && !artists_.live.empty()) {
            // Another artist whose name differs from an existing one only in the case of A to Z.
            name = asciiCaseVariant(rng_, artists_.live.at(*pick(artists_))[0]);
        } else if (kind < 4) {
            name = withToken(names::mixedCase(rng_, rng_.pick(worldNames()), 0.2, 0.2), nextToken(),
                             40);
        } else {
            name = withToken(names::mixedCase(rng_, names::artistName(rng_), 0.15, 0.15),
                             nextToken(), 40);
        }
        if (usedArtistNames_.insert(name).second) return name;
    }
}

QString Soak::randomDate(double emptyChance) {
    if (rng_.chance(emptyChance)) return {};
    return names::dateBetween(rng_, QDate(2000, 1, 1), QDate(2029, 12, 31)).toString(Qt::ISODate);
}

// Now and then another copy of a CD the artist already has, its title in other letter case:
// the two are one pair to a loan, whose lent flag goes to the first of them.
Values Soak::newCD(const QString& artist) {
    const int titleWidth = 40;
    const size_t artistField = size_t(cds_.field("Artista"));
    const std::optional<QString> copied =
        rng_.chance(0.15)
            ? pickWhere(cds_, [&](const Values& v) { return v[artistField] == artist; })
            : std::nullopt;
    const QString title =
        copied
            ? asciiCaseVariant(rng_, cds_.live.at(*copied)[size_t(cds_.field("Titulo"))])
            : firstCharacters(names::mixedCase(rng_, names::cdTitle(rng_), 0.1, 0.1), titleWidth);
    return {title,
            randomDate(0.3),
            artist,
            withToken(names::style(rng_), nextToken(), 20),
            QStringLiteral("N"),
            QString::number(rng_.below(1000)).rightJustified(3, QLatin1Char('0'))};
}

Values Soak::newSong(const Values& cd) {
    const int artist = cds_.field("Artista"), title = cds_.field("Titulo");
    return {cd[size_t(artist)], cd[size_t(title)],
            withToken(names::mixedCase(rng_, names::songName(rng_), 0.1, 0.1), nextToken(), 40)};
}

// ---- the actions ----------------------------------------------------------------------------

bool Soak::addArtist() {
    const QString id = newId(QLatin1Char('a'));
    const Values values{freshArtistName()};
    begin(QStringLiteral("add artist ") + values[0], {{artists_.entry->name, id, values}});
    insert(artists_, values);
    return true;
}

bool Soak::addCD() { return addCDWithSongs(1, 0, QStringLiteral("add a CD")); }

bool Soak::addCDWithSongs(int cdCount, int songsEach, const QString& what) {
    const std::optional<QString> artist = pick(artists_);
    if (!artist) return false;
    const QString name = artists_.live.at(*artist)[0];
    std::vector<soak::Change> changes;
    std::vector<Values> cds, songs;
    for (int c = 0; c < cdCount; ++c) {
        cds.push_back(newCD(name));
        changes.push_back({cds_.entry->name, newId(QLatin1Char('c')), cds.back()});
        for (int s = 0; s < songsEach; ++s) {
            songs.push_back(newSong(cds.back()));
            changes.push_back({songs_.entry->name, newId(QLatin1Char('m')), songs.back()});
        }
    }
    begin(what + QStringLiteral(" of ") + name, std::move(changes));
    for (const Values& cd : cds) insert(cds_, cd);
    for (const Values& song : songs) insert(songs_, song);
    return true;
}

bool Soak::addSong() {
    const std::optional<QString> cd = pick(cds_);
    if (!cd) return false;
    const Values song = newSong(cds_.live.at(*cd));
    begin(QStringLiteral("add song ") + song[2],
          {{songs_.entry->name, newId(QLatin1Char('m')), song}});
    insert(songs_, song);
    return true;
}

// The checkout: a new loan of an available CD, saved as the window saves it; the window's lent
// flag then goes to the first CD of the loan's artist and title, which may be another CD of an
// equal pair.
bool Soak::lend() {
    const int flag = cds_.field("Retirada");
    const std::optional<QString> cd =
        pickWhere(cds_, [&](const Values& v) { return v[size_t(flag)] == QLatin1String("N"); });
    if (!cd) return false;
    const Values& lent = cds_.live.at(*cd);
    const QString artist = lent[size_t(cds_.field("Artista"))];
    const QString title = lent[size_t(cds_.field("Titulo"))];
    Values loan{
        randomDate(0.0),
        withToken(names::mixedCase(rng_, names::personName(rng_), 0.1, 0.1), nextToken(), 40),
        names::telephone(rng_),
        randomDate(0.5),
        title,
        artist};
    const QString flagged = *firstCDOf(artist, title);  // the lent CD itself is one of the pair
    Values flaggedValues = cds_.live.at(flagged);
    flaggedValues[size_t(flag)] = QStringLiteral("S");
    begin(QStringLiteral("lend ") + title + QStringLiteral(" to ") + loan[1],
          {{loans_.entry->name, newId(QLatin1Char('r')), loan},
           {cds_.entry->name, flagged, flaggedValues}});
    insert(loans_, loan);
    cdflag::setLentFlag(artist, title, QStringLiteral("S"));
    expectOnCD(flagged);
    return true;
}

// The return: the loan is deleted and the first CD of its artist and title is available again.
// When no CD has that pair any more (deleted, or renamed beyond the loan's names), the window
// only says so in a message box, which this child, without a screen, does not open: it changes
// no CD then.
bool Soak::giveBack() {
    const std::optional<QString> loan = pick(loans_);
    if (!loan) return false;
    const Values& lent = loans_.live.at(*loan);
    const QString artist = lent[size_t(loans_.field("Artista"))];
    const QString title = lent[size_t(loans_.field("Titulo"))];
    std::vector<soak::Change> changes{{loans_.entry->name, *loan, std::nullopt}};
    const std::optional<QString> cd = firstCDOf(artist, title);
    if (cd) {
        Values available = cds_.live.at(*cd);
        available[size_t(cds_.field("Retirada"))] = QStringLiteral("N");
        changes.push_back({cds_.entry->name, *cd, available});
    }
    begin(QStringLiteral("return the loan to ") + lent[1], std::move(changes));
    remove(loans_, *loan);
    if (cd) {
        cdflag::setLentFlag(artist, title, QStringLiteral("N"));
        expectOnCD(*cd);
    }
    return true;
}

// The artist register's save after an edit that changed the name: the new name is carried
// into every CD and song whose artist equals the old one under the A-to-Z fold, by the
// window's own cascade.
bool Soak::renameArtist() {
    const std::optional<QString> artist = pick(artists_);
    if (!artist) return false;
    const QString before = artists_.live.at(*artist)[0];
    QString after = rng_.chance(0.3) ? asciiCaseVariant(rng_, before)
                                     : (rng_.chance(0.5) ? before.toUpper() : before.toLower());
    if (after == before || !usedArtistNames_.insert(after).second) after = freshArtistName();

    std::vector<soak::Change> changes{{artists_.entry->name, *artist, Values{after}}};
    for (TableModel* model : {&cds_, &songs_}) {
        const size_t field = size_t(model->field("Artista"));
        for (const auto& [id, values] : model->live) {
            if (!equalFoldedAZ(values[field], before)) continue;
            Values renamed = values;
            renamed[field] = after;
            changes.push_back({model->entry->name, id, renamed});
        }
    }
    begin(QStringLiteral("rename artist ") + before + QStringLiteral(" to ") + after,
          std::move(changes));

    update(artists_, *artist, Values{after});
    cascade::rewrite(*cds_.table, cascade::artistRenamed("ititulo", before, after));
    expectLeftAtEnd(cds_, "ititulo");
    cascade::rewrite(*songs_.table, cascade::artistRenamed("imusica", before, after));
    expectLeftAtEnd(songs_, "imusica");
    return true;
}

// The artist register's delete: the artist, then every CD and song whose artist equals its
// name under the A-to-Z fold, by the window's own cascade.
bool Soak::deleteArtist() {
    const std::optional<QString> artist = pick(artists_);
    if (!artist) return false;
    const QString name = artists_.live.at(*artist)[0];
    std::vector<soak::Change> changes{{artists_.entry->name, *artist, std::nullopt}};
    for (TableModel* model : {&cds_, &songs_}) {
        const size_t field = size_t(model->field("Artista"));
        for (const auto& [id, values] : model->live)
            if (equalFoldedAZ(values[field], name))
                changes.push_back({model->entry->name, id, std::nullopt});
    }
    begin(QStringLiteral("delete artist ") + name + QStringLiteral(" with its CDs and songs"),
          std::move(changes));

    remove(artists_, *artist);
    cascade::remove(*cds_.table, cascade::artistRecords("ititulo", name));
    expectLeftAtEnd(cds_, "ititulo");
    cascade::remove(*songs_.table, cascade::artistRecords("imusica", name));
    expectLeftAtEnd(songs_, "imusica");
    return true;
}

// The CD register's save after an edit: the CD, then the song-title cascade, which carries the
// saved title into every song whose artist and title equal the CD's old ones under the fold.
bool Soak::editCD() {
    const std::optional<QString> cd = pick(cds_);
    if (!cd) return false;
    const size_t title = size_t(cds_.field("Titulo")), artist = size_t(cds_.field("Artista"));
    const Values before = cds_.live.at(*cd);
    Values after = before;
    after[title] = rng_.chance(0.3) ? asciiCaseVariant(rng_, before[title])
                                    : firstCharacters(names::cdTitle(rng_), 40);
    if (rng_.chance(0.5)) after[size_t(cds_.field("Aquisicao"))] = randomDate(0.3);
    if (rng_.chance(0.3))
        after[size_t(cds_.field("Numero"))] =
            QString::number(rng_.below(1000)).rightJustified(3, QLatin1Char('0'));
    if (rng_.chance(0.2) && !artists_.live.empty())
        after[artist] = artists_.live.at(*pick(artists_))[0];

    const size_t songArtist = size_t(songs_.field("Artista")),
                 songTitle = size_t(songs_.field("Titulo"));
    std::vector<soak::Change> changes{{cds_.entry->name, *cd, after}};
    for (const auto& [id, values] : songs_.live) {
        if (!equalFoldedAZ(values[songArtist], before[artist]) ||
            !equalFoldedAZ(values[songTitle], before[title]))
            continue;
        Values retitled = values;
        retitled[songTitle] = after[title];
        changes.push_back({songs_.entry->name, id, retitled});
    }
    begin(QStringLiteral("edit CD ") + before[title] + QStringLiteral(" to ") + after[title],
          std::move(changes));

    update(cds_, *cd, after);
    cascade::rewrite(*songs_.table,
                     cascade::songsRetitled(before[artist], before[title], after[title]));
    expectLeftAtEnd(songs_, "imusica");
    return true;
}

// A CD without its songs, or a song: the record alone, shown in the journal by its field
// `shown`.
bool Soak::deleteOne(TableModel& model, const QString& what, size_t shown) {
    const std::optional<QString> id = pick(model);
    if (!id) return false;
    begin(what + model.live.at(*id)[shown], {{model.entry->name, *id, std::nullopt}});
    remove(model, *id);
    return true;
}

// A song moved to another CD, or its title written in other letter case.
bool Soak::editSong() {
    const std::optional<QString> song = pick(songs_);
    if (!song) return false;
    Values after = songs_.live.at(*song);
    const size_t artist = size_t(songs_.field("Artista")), title = size_t(songs_.field("Titulo"));
    if (rng_.chance(0.5) && !cds_.live.empty()) {
        const Values& cd = cds_.live.at(*pick(cds_));
        after[artist] = cd[size_t(cds_.field("Artista"))];
        after[title] = cd[size_t(cds_.field("Titulo"))];
    } else {
        after[title] = asciiCaseVariant(rng_, after[title]);
    }
    begin(QStringLiteral("edit song ") + after[2], {{songs_.entry->name, *song, after}});
    update(songs_, *song, after);
    return true;
}

bool Soak::editLoan() {
    const std::optional<QString> loan = pick(loans_);
    if (!loan) return false;
    Values after = loans_.live.at(*loan);
    after[size_t(loans_.field("Telefone"))] = names::telephone(rng_);
    after[size_t(loans_.field("Data_Entrega"))] = randomDate(0.3);
    begin(QStringLiteral("edit the loan to ") + after[1], {{loans_.entry->name, *loan, after}});
    update(loans_, *loan, after);
    return true;
}

}  // namespace

// The start of the program after a crash, as far as the files go: the data module completes an
// action the crash cut between the files and opens the four tables; then the program ends.
int startOnly(const char* folder) {
    if (!QDir::setCurrent(QString::fromLocal8Bit(folder))) {
        std::fprintf(stderr, "sonorelo-soakchild: %s is not a folder\n", folder);
        return 2;
    }
    try {
        TDataModule1 module;
        module.DataModuleCreate();
    } catch (const tables::TableError& error) {
        std::fprintf(stderr, "sonorelo-soakchild: the start failed: %s\n",
                     qPrintable(error.message()));
        return 1;
    }
    return 0;
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[2], "--start") == 0) return startOnly(argv[1]);
    if (argc != 4) {
        std::fprintf(stderr, "usage: sonorelo-soakchild DIR JOURNAL SEQUENCE | DIR --start\n");
        return 2;
    }
    const QString journal = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    bool sequenceOk = false;
    const std::uint32_t sequence = QString::fromLocal8Bit(argv[3]).toUInt(&sequenceOk);
    if (!sequenceOk || !QDir::setCurrent(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "usage: sonorelo-soakchild DIR JOURNAL SEQUENCE\n");
        return 2;
    }
    // Dates are typed as day/month/two-digit year, whatever the machine's locale.
    tables::ShortDateFormat::setProgramFormat(tables::ShortDateFormat{});
    tables::commitscheduler::setErrorHandler([](const tables::TableError& error) {
        fatal(QStringLiteral("a commit from the event loop failed: ") + error.message());
    });

    std::optional<Soak> soak;
    QTimer::singleShot(0, [&] {
        try {
            soak.emplace(journal, sequence);
            soak->start();
        } catch (const tables::TableError& error) {
            fatal(QStringLiteral("setting up: ") + error.message());
        } catch (const std::exception& error) {
            fatal(QStringLiteral("setting up: ") + QString::fromUtf8(error.what()));
        }
    });
    return QCoreApplication::exec();
}
