/*
 * Builds the demo collection from fixed word tables and one seeded random engine, and returns it
 * as rows of strings for each table. make draws in a set order: CDs and their titles first, then
 * the songs of each CD, then the loans. Every later table refers back to the CD list by position.
 * Because every draw comes from the one engine, adding, removing or reordering a draw changes all
 * that follows it, so only the loans' dates differ between runs, since they are counted from
 * `today`.
 */
#include "democollection.h"

#include <QSet>
#include <cstdint>
#include <random>

namespace democollection {

namespace {

// Both fields are UTF-8 literals, decoded through text() when they are stored.
struct Artist {
    const char* name;
    const char* style;
};

// Sized by kArtists, so a list with more entries than that does not compile. Entry n also gives
// the artist of CD n for the first kArtists CDs.
const Artist kArtistList[kArtists] = {
    {"Zé Mariano", "Forró"},
    {"Clarice Amaral", "MPB"},
    {"Trio Ventania", "Forró"},
    {"Banda Maré Alta", "Axé"},
    {"Nando Coutinho", "Samba"},
    {"Lúcia Albuquerque", "Bossa Nova"},
    {"Os Caiçaras", "Samba"},
    {"Quarteto Aroeira", "Choro"},
    {"Tiãozinho da Viola", "Sertanejo"},
    {"Marina Bastos", "MPB"},
    {"Conjunto Frevo Novo", "Frevo"},
    {"Jurema Sampaio", "MPB"},
    {"Beto Guaraná", "Pagode"},
    {"Grupo Cantareira", "Pagode"},
    {"Ciro Valadares", "Bossa Nova"},
    {"Irmãs Cajazeiras", "Baião"},
    {"Régis & Romeiro", "Sertanejo"},
    {"Mestre Dito do Pífano", "Baião"},
    {"Luana Paraty", "MPB"},
    {"Orquestra Jangada", "Choro"},
    {"Celso Moreira Trio", "Bossa Nova"},
    {"Banda Pôr do Sol", "Rock"},
    {"Os Tropicanos", "Tropicália"},
    {"Nilda Carvalhal", "Samba"},
    {"Maracatu Estrela do Norte", "Maracatu"},
    {"Juca Barreiro", "Xote"},
    {"Tânia Fontoura", "MPB"},
    {"Coletivo Garoa", "Rock"},
    {"Severino Aboio", "Forró"},
    {"Ana Flor Quintela", "MPB"},
    {"Regional do Bixiga", "Choro"},
    {"Toninho Caetité", "Sertanejo"},
    {"Duo Ipanema Sul", "Bossa Nova"},
    {"Raízes do Recôncavo", "Samba de Roda"},
    {"Dalva Serrana", "Samba-Canção"},
    {"Mangue Elétrico", "Manguebeat"},
    {"Paulinho Itapuã", "Pagode"},
    {"Cordel Sonoro", "Baião"},
    {"Helena Marajó", "Carimbó"},
    {"Quinteto Açaí", "Jazz Brasileiro"},
};

const char* const kTitleHeads[] = {
    "Canto",   "Noites",   "Sol",     "Maré",     "Coração", "Terra",   "Varanda", "Baile",
    "Estrada", "Luar",     "Cantiga", "Rio",      "Festa",   "Retrato", "Janela",  "Chão",
    "Brisa",   "Caminho",  "Roda",    "Saudade",  "Ventos",  "Cores",   "Sertão",  "Lua",
    "Quintal", "Cirandas", "Praia",   "Estrelas", "Viagem",  "Ladeira",
};
const char* const kTitleTails[] = {
    "de Janeiro", "do Norte", "de São João", "Mansa",       "Aberto",     "Molhada",
    "da Saudade", "de Verão", "do Mar",      "de Terreiro", "Antigo",     "de Casa",
    "da Bahia",   "de Minas", "do Interior", "Azul",        "de Domingo", "do Cais",
    "Serena",     "sem Fim",  "da Cidade",   "de Cordel",   "Vermelho",   "de Outono",
};
const char* const kSongHeads[] = {
    "Menina",  "Samba",   "Toada",   "Valsa",  "Xote",    "Canção",   "Ciranda",  "Baião",
    "Modinha", "Marcha",  "Prece",   "Choro",  "Batuque", "Lamento",  "Frevo",    "Aboio",
    "Moda",    "Cantiga", "Seresta", "Balada", "Ponteio", "Embolada", "Acalanto", "Rancho",
};
const char* const kSongTails[] = {
    "da Beira-Mar",   "do Adeus",   "para Você",   "da Madrugada",  "do Sertão",
    "de Abril",       "sem Nome",   "do Vaqueiro", "da Lavadeira",  "do Pescador",
    "de Outro Tempo", "do Cais",    "de Quintal",  "da Chuva",      "do Viajante",
    "de Carnaval",    "da Feira",   "do Luar",     "da Porteira",   "de Mãe",
    "do Bonde",       "da Serra",   "de Bolso",    "ao Entardecer", "da Janela",
    "de Novembro",    "do Mercado", "da Praça",
};
const char* const kPeople[] = {
    "Carla Menezes",    "Rafael Tavares",  "Dona Cida",        "Bruno Lacerda",
    "Patrícia Nóbrega", "Tio Jorge",       "Fernanda Queiroz", "Marcos Vinícius Prado",
    "Júlia Arruda",     "Renato Siqueira", "Sílvia Motta",     "Gustavo Pimentel",
};

// std::mt19937 gives the same numbers everywhere; the reductions are ours, since the standard
// distributions may differ from one library to another.
class Choices {
  public:
    // The remainder of the next 32-bit draw, so it lies in 0 to n-1. n must not be 0, because the
    // remainder by zero is undefined.
    std::uint32_t below(std::uint32_t n) { return engine_() % n; }
    template <class T, size_t N>
    const T& pick(const T (&items)[N]) {
        // N is the array's own extent, so each entry of a table can be picked and none past its
        // end.
        return items[below(std::uint32_t(N))];
    }

  private:
    // A fixed seed, so every run draws the same sequence.
    std::mt19937 engine_{19950614};
};

// The tables hold accented names as UTF-8 bytes; fromLatin1 would garble them.
QString text(const char* utf8) { return QString::fromUtf8(utf8); }

// Qt::ISODate writes yyyy-MM-dd, the form the tables store.
QString date(const QDate& day) { return day.toString(Qt::ISODate); }

}  // namespace

Records make(const QDate& today) {
    Choices choices;
    Records records;
    for (const Artist& artist : kArtistList) records.artists.push_back({text(artist.name)});

    // CDs spread over the artists, between three and nine each, numbered in the order they
    // were registered; titles never repeat.
    struct Cd {
        QString title, artist;
    };
    std::vector<Cd> cds;
    QSet<QString> titles;
    const QDate firstBought(1994, 3, 1);
    for (int n = 0; n < kCds; ++n) {
        // The first kArtists CDs take the artists in list order, so that every artist has at least
        // one CD; the rest are drawn at random.
        const Artist& artist = kArtistList[n < kArtists ? n : int(choices.below(kArtists))];
        QString title;
        // The draw is repeated until the title is new. There are 30 × 24 heads and tails, doubled
        // by the live suffix to 1,440 titles, which is well above kCds, so the loop ends.
        do {
            title = text(choices.pick(kTitleHeads)) + QLatin1Char(' ') +
                    text(choices.pick(kTitleTails));
            if (choices.below(10) == 0) title += QStringLiteral(" (Ao Vivo)");
        } while (titles.contains(title));
        titles.insert(title);
        // A day from 0 to 10,949 after the first purchase date.
        const QDate bought = firstBought.addDays(choices.below(30 * 365));
        cds.push_back({title, text(artist.name)});
        // The fields are title, purchase date, artist, style, lent flag and number. The flag at
        // index 4 starts as N and is changed below for lent CDs. The number is zero-padded to
        // three digits, so CD n = 6 gets "007".
        records.cds.push_back({title, date(bought), text(artist.name), text(artist.style),
                               QStringLiteral("N"),
                               QStringLiteral("%1").arg(n + 1, 3, 10, QLatin1Char('0'))});
    }

    // Twelve songs a CD on average: each pair of CDs has 24 between them.
    int spread = 0;
    // A spread from 0 to 3 is drawn on each even CD; the even CD gets 12 + spread songs and the
    // odd CD after it gets 12 − spread. With spread 2, that is 14 and 10. kCds is even, so the
    // total is 250 × 12 = 3,000, which is kSongs.
    for (int n = 0; n < kCds; ++n) {
        if (n % 2 == 0) spread = int(choices.below(4));
        const int count = n % 2 == 0 ? 12 + spread : 12 - spread;
        QSet<QString> onThisCd;
        for (int s = 0; s < count; ++s) {
            QString song;
            // Song titles must differ only within one CD, and the same title may appear on other
            // CDs. There are 24 × 28 = 672 combinations, far more than the 15 songs a CD can have
            // at most.
            do {
                song = text(choices.pick(kSongHeads)) + QLatin1Char(' ') +
                       text(choices.pick(kSongTails));
            } while (onThisCd.contains(song));
            onThisCd.insert(song);
            // The song is tied to its CD by the artist and title of CD n.
            records.songs.push_back({cds[size_t(n)].artist, cds[size_t(n)].title, song});
        }
    }
    // Loans of twelve different CDs to twelve friends; the first ones are late.
    QSet<int> lent;
    // Each loan redraws until it gets a CD not yet lent, so kLoans must stay at or below kCds.
    for (int n = 0; n < kLoans; ++n) {
        int cd = 0;
        do {
            cd = int(choices.below(kCds));
        } while (lent.contains(cd));
        lent.insert(cd);
        // Index 4 is the lent flag set to N above.
        records.cds[size_t(cd)][4] = QStringLiteral("S");
        // The first kLate loans are made late.
        const bool late = n < kLate;
        const QDate out =
            today.addDays(late ? -40 - int(choices.below(30)) : -int(choices.below(10)));
        // A late loan was due 1 to 20 days ago, still after the day it went out; any other is due
        // 7 to 27 days from now.
        const QDate due = late ? today.addDays(-1 - int(choices.below(20)))
                               : today.addDays(7 + int(choices.below(21)));
        // Written as people write them: a mobile's nine digits with or without the space after
        // the area code (15 and 14 characters), and a landline's eight digits (13); the area
        // codes are ones Brazil has, so that a reminder can be sent to every one.
        static constexpr int kAreas[] = {11, 12, 13, 14, 15, 16, 17, 18, 19, 21, 22, 24, 27, 28,
                                         31, 32, 33, 34, 35, 37, 38, 41, 42, 43, 44, 45, 46, 47,
                                         48, 49, 51, 53, 54, 55, 61, 62, 63, 64, 65, 66, 67, 68,
                                         69, 71, 73, 74, 75, 77, 79, 81, 82, 83, 84, 85, 86, 87,
                                         88, 89, 91, 92, 93, 94, 95, 96, 97, 98, 99};
        const int area = choices.pick(kAreas);
        const int form = int(choices.below(3));
        // Form 2 is a landline such as (21)3456-7890; its first block runs from 2000 to 5999. Form
        // 0 is a mobile with a space, such as (11) 98765-4321, and form 1 is the same without the
        // space.
        const QString phone = form == 2 ? QStringLiteral("(%1)%2-%3")
                                              .arg(area)
                                              .arg(2000 + choices.below(4000))
                                              .arg(1000 + choices.below(9000))
                                        : QStringLiteral("(%1)").arg(area) +
                                              (form == 0 ? QStringLiteral(" ") : QString()) +
                                              QStringLiteral("9%1-%2")
                                                  .arg(1000 + choices.below(9000))
                                                  .arg(1000 + choices.below(9000));
        // Loan n goes to person n, so kPeople needs at least kLoans entries. The fields are date
        // out, person, phone, due date, and the CD's title and artist.
        records.loans.push_back({date(out), text(kPeople[n]), phone, date(due),
                                 cds[size_t(cd)].title, cds[size_t(cd)].artist});
    }
    return records;
}

}  // namespace democollection
