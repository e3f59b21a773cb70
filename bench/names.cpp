/*
 * Generates random Portuguese-language artist names, CD titles, song names, people's names,
 * telephone numbers, music styles and dates for benchmark data, all drawn from one Rng. Each word
 * list is built once, on its first use, from a '|'-separated UTF-8 string and kept as a
 * function-local static. Each public generator draws a pattern with rng.below(100) and compares it
 * against percentage thresholds. It then joins words so that articles and adjectives agree with
 * the noun's gender, and some generators finally change the case and cut the text to 40
 * characters. The order of the rng calls in each function decides which words a given sequence of
 * draws produces.
 */
#include "names.h"

#include <limits>

namespace names {

namespace {

// The words of a list written "João|José|Antônio", in their order.
std::vector<QString> wordList(const char* list) {
    // QString::split keeps empty parts, so the words come back exactly as written between the
    // bars, in their order.
    const QStringList words = QString::fromUtf8(list).split(QLatin1Char('|'));
    return {words.begin(), words.end()};
}

// The two forms let an adjective agree with the noun it follows; invariable adjectives such as
// "Azul/Azul" simply repeat the same form.
struct Adjective {
    QString masculine;
    QString feminine;
};

const std::vector<QString>& givenNames() {
    // A function-local static is initialised on the first call, and C++ makes that initialisation
    // thread-safe; later calls return a reference to the same vector.
    static const auto words = wordList(
        "João|José|Antônio|Francisco|Carlos|Paulo|Pedro|Lucas|Luís|Marcos|Gabriel|Rafael|Daniel|"
        "Marcelo|Bruno|Eduardo|Felipe|Raimundo|Rodrigo|Sebastião|Conceição|Maria|Ana|Francisca|"
        "Antônia|Adriana|Juliana|Márcia|Fernanda|Patrícia|Aline|Sandra|Camila|Amanda|Bruna|"
        "Jéssica|Letícia|Júlia|Luciana|Vanessa|Mariana|Gabriela|Vitória|Beatriz|Inês|Cecília|"
        "Lúcia|Benedito|Zé|Tião|Nélson|Moacir|Otávio|Irene|Glória|Célia|Dalva|Elis|Ângela|Érica|"
        "Ícaro|Ênio|Úrsula|Álvaro|Fábio|Sérgio|Flávio|Cláudio|Rogério|Mônica|Simão|Tomé|Joaquim|"
        "Damião|Cosme|Jurema|Iracema|Assunção|Socorro|Graça|Luzia|Germano|Osvaldo|Wânia|Quitéria");
    return words;
}

const std::vector<QString>& surnames() {
    static const auto words = wordList(
        "Silva|Santos|Oliveira|Souza|Rodrigues|Ferreira|Alves|Pereira|Lima|Gomes|Costa|Ribeiro|"
        "Martins|Carvalho|Almeida|Lopes|Soares|Fernandes|Vieira|Barbosa|Rocha|Dias|Nascimento|"
        "Andrade|Moreira|Nunes|Marques|Machado|Mendes|Freitas|Cardoso|Ramos|Gonçalves|Santana|"
        "Teixeira|Araújo|Conceição|Magalhães|Guimarães|Assunção|Brandão|Falcão|Leão|Simões|Romão|"
        "Estêvão|Assis|Aragão|Catão|Peçanha|Gusmão|Bragança|Quintão|Loureiro|Pimentel|Sá|Mourão|"
        "Frazão|Galvão|Calazans|Muniz|Paixão|Bastos|Caymmi|Veloso");
    return words;
}

// Surnames with their particle: "da Silva", "dos Santos".
const std::vector<QString>& particleSurnames() {
    static const auto words = wordList(
        "da Silva|dos Santos|de Oliveira|de Souza|da Costa|do Nascimento|da Conceição|de Assis|"
        "de Andrade|da Rocha|de Freitas|de Magalhães|do Carmo|da Paixão|das Neves|de Jesus|da Luz|"
        "do Rosário|da Anunciação|de Aragão|do Amaral|da Fonseca");
    return words;
}

const std::vector<QString>& masculineNouns() {
    static const auto words = wordList(
        "Mar|Sol|Luar|Céu|Rio|Sertão|Coração|Amor|Sonho|Tempo|Caminho|Destino|Segredo|Sorriso|"
        "Violão|Pandeiro|Samba|Choro|Baião|Forró|Jardim|Pássaro|Sabiá|Beija-Flor|Chão|Quintal|"
        "Balanço|Relâmpago|Trovão|Outono|Verão|Inverno|Horizonte|Perfume|Abraço|Beijo|Olhar|"
        "Silêncio|Retrato|Lamento|Mistério|Encanto|Carnaval|Batuque|Lampião|Cais|Farol|Navio|Trem|"
        "Balão|Ipê|Cajueiro|Coqueiro|Girassol|Algodão|Feitiço|Desejo|Adeus|Luar do Sertão");
    return words;
}

const std::vector<QString>& feminineNouns() {
    static const auto words = wordList(
        "Saudade|Canção|Ação|Paixão|Emoção|Ilusão|Solidão|Alegria|Poesia|Melodia|Harmonia|Sereia|"
        "Jangada|Estrela|Lua|Noite|Manhã|Tarde|Estrada|Terra|Flor|Vida|Esperança|Janela|Varanda|"
        "Fogueira|Cidade|Praia|Ilha|Montanha|Lágrima|Viagem|Festa|Ciranda|Ventania|Chuva|"
        "Andorinha|Viola|Sanfona|Maré|Brisa|Cachoeira|Aurora|Primavera|Rosa|Morena|Menina|"
        "Lembrança|Oração|Procissão|Estação|Razão|Canoa|Bahia|Serenata|Toada|Modinha|Valsa|Rua|"
        "Porteira");
    return words;
}

// Each as "masculine/feminine".
const std::vector<Adjective>& adjectives() {
    // The lambda runs once and splits each pair at its first '/'. section(0, 0) is the part before
    // the slash and section(1) is everything after it, so "Sem Fim/Sem Fim" gives "Sem Fim" twice.
    static const std::vector<Adjective> words = [] {
        std::vector<Adjective> result;
        for (const QString& pair : wordList(
                 "Dourado/Dourada|Eterno/Eterna|Perdido/Perdida|Encantado/Encantada|Antigo/Antiga|"
                 "Novo/Nova|Bonito/Bonita|Sagrado/Sagrada|Sozinho/Sozinha|Molhado/Molhada|"
                 "Azul/Azul|Feliz/Feliz|Brasileiro/Brasileira|Distante/Distante|Amarelo/Amarela|"
                 "Quente/Quente|Selvagem/Selvagem|Sertanejo/Sertaneja|Tropical/Tropical|"
                 "Cristalino/Cristalina|Místico/Mística|Lírico/Lírica|Mágico/Mágica|Árido/Árida|"
                 "Último/Última|Único/Única|Vermelho/Vermelha|Sem Fim/Sem Fim|de Verão/de Verão|"
                 "Sereno/Serena"))
            result.push_back(
                {pair.section(QLatin1Char('/'), 0, 0), pair.section(QLatin1Char('/'), 1)});
        return result;
    }();
    return words;
}

const std::vector<QString>& places() {
    static const auto words = wordList(
        "Salvador|Recife|São Paulo|Belém|Maceió|Goiânia|Florianópolis|Vitória|Niterói|São Luís|"
        "Cuiabá|Macapá|Ribeirão Preto|Paraíba|Piauí|Ceará|Pará|Amapá|Lisboa|Luanda|Itaparica|"
        "Olinda|Paraty|Caruaru|Juazeiro|Petrópolis|Ouro Preto|Brasília|Manaus|Araçatuba");
    return words;
}

const std::vector<QString>& bandPrefixes() {
    static const auto words =
        wordList("Banda|Grupo|Trio|Quarteto|Conjunto|Orquestra|Coral|Bloco|Regional|Família");
    return words;
}

const std::vector<QString>& plurals() {
    static const auto words = wordList(
        "Os Saudosos|Os Corações|As Estrelas|Os Violões|As Sereias|Os Trovões|Os Sertanejos|"
        "As Canções|Os Pássaros|As Marés|Os Tropicais|As Baianas|Os Caiçaras|Os Boêmios|"
        "As Ciganas|Os Mágicos|Os Líricos|As Andorinhas|Os Sabiás|Os Cangaceiros");
    return words;
}

const std::vector<QString>& honorifics() {
    static const auto words = wordList("Mestre|Poeta");
    return words;
}

const std::vector<QString>& verbs() {
    static const auto words =
        wordList("Canta|Dança|Chora|Lembra|Espera|Sonha|Volta|Abraça|Beija|Olha|Leva|Traz");
    return words;
}

const std::vector<QString>& genericTitles() {
    static const auto words = wordList(
        "Ao Vivo|Grandes Sucessos|Coletânea|Acústico|Raízes|Inéditas|Especial|Volume 1|Volume 2|"
        "Ao Vivo no Teatro|Seleção de Ouro|Canções");
    return words;
}

const std::vector<QString>& styles() {
    static const auto words = wordList(
        "MPB|Samba|Bossa Nova|Forró|Sertanejo|Rock|Pop|Jazz|Clássica|Axé|Frevo|Choro|Pagode|Baião|"
        "Música Eletrônica|Reggae|Blues|Fado|Tropicália|Instrumental|Gospel|Infantil");
    return words;
}

// A noun with the article and the adjective form that agree with it.
struct NounChoice {
    QString noun;
    bool feminine;
};

// The gender is chosen first, with even odds, and the word is then picked within that gender's
// list. A word's chance therefore depends on the size of its own list, not on the total number of
// nouns.
NounChoice anyNoun(Rng& rng) {
    if (rng.below(2) == 0) return {rng.pick(masculineNouns()), false};
    return {rng.pick(feminineNouns()), true};
}

QString withAdjective(Rng& rng, const NounChoice& noun) {
    const Adjective& adjective = rng.pick(adjectives());
    return noun.noun + QLatin1Char(' ') +
           (noun.feminine ? adjective.feminine : adjective.masculine);
}

// "Canção do Mar", "Noite da Lua".
QString ofAnother(Rng& rng, const NounChoice& noun) {
    // The noun is redrawn until its text differs, so "Mar do Mar" cannot occur. The comparison is
    // on text alone, so a masculine and a feminine noun with the same spelling also count as
    // equal.
    NounChoice other = anyNoun(rng);
    while (other.noun == noun.noun) other = anyNoun(rng);
    // The contraction follows the second noun's gender. With noun "Canção" and other "Mar"
    // (masculine), the result is "Canção do Mar".
    return noun.noun + (other.feminine ? QStringLiteral(" da ") : QStringLiteral(" do ")) +
           other.noun;
}

QString andAnother(Rng& rng, const NounChoice& noun) {
    NounChoice other = anyNoun(rng);
    while (other.noun == noun.noun) other = anyNoun(rng);
    return noun.noun + QStringLiteral(" e ") + other.noun;
}

}  // namespace

// n must be at least 1, because of the modulo. limit is the largest multiple of n not above the
// maximum. For n = 3, max % 3 is 0, so limit equals the maximum and only that one value is
// redrawn; the values 0 to limit-1 then split evenly into the n remainders.
std::uint32_t Rng::below(std::uint32_t n) {
    // Rejection keeps every value equally likely.
    const std::uint32_t limit =
        std::numeric_limits<std::uint32_t>::max() - std::numeric_limits<std::uint32_t>::max() % n;
    std::uint32_t value;
    // The engine's output is truncated to 32 bits before the comparison.
    do value = std::uint32_t(engine_());
    while (value >= limit);
    return value % n;
}

// One unit() draw chooses between three outcomes: below upper gives upper case, below upper +
// lower gives lower case, and anything else leaves the text as it is. For 0.01 and 0.005, a draw
// of 0.012 lowers the text and 0.3 keeps it.
QString mixedCase(Rng& rng, const QString& text, double upper, double lower) {
    const double draw = rng.unit();
    if (draw < upper) return text.toUpper();
    if (draw < upper + lower) return text.toLower();
    return text;
}

// Text longer than width keeps its first width characters; shorter text comes back unchanged.
QString cut(const QString& text, int width) {
    return text.size() > width ? text.left(width) : text;
}

QString artistName(Rng& rng) {
    // The thresholds split the 100 outcomes as follows: 50 given name plus surname, 14 two
    // surnames, 10 particle surname, 10 band, 5 plural group, 5 two given names, 6 honorific. For
    // example, kind 70 falls in the particle branch and gives something like "Maria da Silva".
    const std::uint32_t kind = rng.below(100);
    QString name;
    if (kind < 50) {
        name = rng.pick(givenNames()) + QLatin1Char(' ') + rng.pick(surnames());
    } else if (kind < 64) {
        name = rng.pick(givenNames()) + QLatin1Char(' ') + rng.pick(surnames()) + QLatin1Char(' ') +
               rng.pick(surnames());
    } else if (kind < 74) {
        name = rng.pick(givenNames()) + QLatin1Char(' ') + rng.pick(particleSurnames());
    } else if (kind < 84) {
        // A band name is a prefix followed by a bare noun, a surname, or a noun with an agreeing
        // adjective, each with a one-in-three chance.
        const std::uint32_t band = rng.below(3);
        const QString prefix = rng.pick(bandPrefixes()) + QLatin1Char(' ');
        if (band == 0)
            name = prefix + anyNoun(rng).noun;
        else if (band == 1)
            name = prefix + rng.pick(surnames());
        else
            name = prefix + withAdjective(rng, anyNoun(rng));
    } else if (kind < 89) {
        name = rng.pick(plurals());
        if (rng.below(2) == 0) name += QStringLiteral(" de ") + rng.pick(places());
    } else if (kind < 94) {
        name = rng.pick(givenNames()) + QStringLiteral(" e ") + rng.pick(givenNames());
    } else {
        name = rng.pick(honorifics()) + QLatin1Char(' ') + rng.pick(givenNames());
        if (rng.below(2) == 0) name += QLatin1Char(' ') + rng.pick(surnames());
    }
    // The case change comes before the cut, so the 40-character limit applies to the final text.
    return cut(mixedCase(rng, name, 0.01, 0.005), 40);
}

QString genericTitle(Rng& rng) { return rng.pick(genericTitles()); }

QString cdTitle(Rng& rng) {
    // The title patterns share the 100 outcomes as 24 adjective, 32 "of another", 14 "and
    // another", 8 "Ao Vivo em" plus a place, 8 noun plus a place, 8 bare noun and 6 volume.
    const std::uint32_t kind = rng.below(100);
    // The noun is drawn before the branch, so it uses up draws even for kinds 70 to 77, whose
    // title does not use it.
    const NounChoice noun = anyNoun(rng);
    QString title;
    if (kind < 24)
        title = withAdjective(rng, noun);
    else if (kind < 56)
        title = ofAnother(rng, noun);
    else if (kind < 70)
        title = andAnother(rng, noun);
    else if (kind < 78)
        title = QStringLiteral("Ao Vivo em ") + rng.pick(places());
    else if (kind < 86)
        title = noun.noun + QStringLiteral(" de ") + rng.pick(places());
    else if (kind < 94)
        title = noun.noun;
    else
        title = withAdjective(rng, noun) + QStringLiteral(", Vol. ") +
                QString::number(2 + rng.below(4));
    // below(4) gives 0 to 3, so the volumes run from 2 to 5. Titles are changed to upper case 1%
    // of the time and to lower case 0.5% of the time.
    return cut(mixedCase(rng, title, 0.01, 0.005), 40);
}

QString songName(Rng& rng) {
    // Song patterns: 15 bare noun, 20 adjective, 20 "of another", 10 "Minha" or "Meu", 7 given
    // name, 8 "Canção para", 8 verb, 6 "and another", 3 "Ai," and 3 "Ó".
    const std::uint32_t kind = rng.below(100);
    const NounChoice noun = anyNoun(rng);
    QString song;
    if (kind < 15) {
        song = noun.noun;
    } else if (kind < 35) {
        song = withAdjective(rng, noun);
    } else if (kind < 55) {
        song = ofAnother(rng, noun);
    } else if (kind < 65) {
        song = (noun.feminine ? QStringLiteral("Minha ") : QStringLiteral("Meu ")) + noun.noun;
    } else if (kind < 72) {
        song = rng.pick(givenNames());
        if (rng.below(2) == 0) song += QStringLiteral(" de ") + rng.pick(places());
    } else if (kind < 80) {
        song = QStringLiteral("Canção para ") + rng.pick(givenNames());
    } else if (kind < 88) {
        // The article follows the noun's gender, for example "Canta a Lua" or "Leva o Mar".
        song = rng.pick(verbs()) + (noun.feminine ? QStringLiteral(" a ") : QStringLiteral(" o ")) +
               noun.noun;
    } else if (kind < 94) {
        song = andAnother(rng, noun);
    } else if (kind < 97) {
        song = QStringLiteral("Ai, ") + rng.pick(givenNames());
    } else {
        song = QStringLiteral("Ó ") + noun.noun;
    }
    // Songs use a smaller lower-case chance (0.3%) than titles and artists.
    return cut(mixedCase(rng, song, 0.01, 0.003), 40);
}

QString personName(Rng& rng) {
    QString name = rng.pick(givenNames()) + QLatin1Char(' ');
    // One name in three gets a particle surname such as "de Jesus".
    name += rng.below(3) == 0 ? rng.pick(particleSurnames()) : rng.pick(surnames());
    return cut(name, 40);
}

// The number has the form "(11)2345-0078". The first block is 2000 plus 0 to 7999, so it always
// has four digits. The second block is 0 to 9999, padded with zeros to four digits.
QString telephone(Rng& rng) {
    static const int areas[] = {11, 21, 31, 41, 51, 61, 71, 81, 85, 91, 27, 48, 62, 19, 84, 98};
    const int area = areas[rng.below(std::uint32_t(std::size(areas)))];
    const int first = 2000 + int(rng.below(8000));
    const int second = int(rng.below(10000));
    return QStringLiteral("(%1)%2-%3").arg(area).arg(first).arg(second, 4, 10, QLatin1Char('0'));
}

QString style(Rng& rng) { return rng.pick(styles()); }

QDate dateBetween(Rng& rng, const QDate& first, const QDate& last) {
    // The span counts both ends: 1 January to 31 January gives 31, and the offsets run from 0 to
    // 30. last must not be before first, otherwise the span is not positive.
    const qint64 span = last.toJulianDay() - first.toJulianDay() + 1;
    return QDate::fromJulianDay(first.toJulianDay() + qint64(rng.below(std::uint32_t(span))));
}

}  // namespace names
