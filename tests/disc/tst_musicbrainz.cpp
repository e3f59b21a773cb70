// The lookup of a disc id on MusicBrainz, against a server on 127.0.0.1 that answers as the
// service does (answers written by hand here), and the reading of those answers.
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include "platform/disc/musicbrainz.h"
#include "platform/disc/requestspacing.h"
#include "support/fakemusicbrainz.h"

using disc::MusicBrainzLookup;
using disc::Release;

namespace {

using fakemusicbrainz::FakeService;
using fakemusicbrainz::Request;

// What a lookup said: every signal it gave.
struct Outcome {
    // Counts of found and failed signals. Each test expects their sum to be exactly one.
    int foundCount = 0;
    int failedCount = 0;
    // The payload of the last found signal, as opposed to failed.
    std::vector<Release> releases;
    QString sentence;
    int said() const { return foundCount + failedCount; }
};

// The lookup itself is each connection's context, so the connections end when it is destroyed. The
// lambdas hold `outcome` by reference.
void watch(MusicBrainzLookup& lookup, Outcome& outcome) {
    QObject::connect(&lookup, &MusicBrainzLookup::found, &lookup,
                     [&outcome](const std::vector<Release>& releases) {
                         ++outcome.foundCount;
                         outcome.releases = releases;
                     });
    QObject::connect(&lookup, &MusicBrainzLookup::failed, &lookup,
                     [&outcome](const QString& sentence) {
                         ++outcome.failedCount;
                         outcome.sentence = sentence;
                     });
}

// Everything queued so far has been handled: what should not happen would have by now.
bool loopCameRound() {
    bool reached = false;
    // A zero-delay timer fires only after the events already posted. Once it has fired, any signal
    // already on its way has been delivered and counted. The wait gives up with false after 10 s.
    QTimer::singleShot(0, [&reached] { reached = true; });
    return QTest::qWaitFor([&reached] { return reached; }, 10000);
}

// One line per release: artist, title, date, country and genre, then each track with its
// artist; what the table of answers below compares.
QStringList described(const std::vector<Release>& releases) {
    QStringList lines;
    for (const Release& release : releases) {
        QStringList tracks;
        for (int i = 0; i < release.tracks.size(); ++i) {
            // A track with no artist entry gets an empty name after '@'.
            tracks << release.tracks[i] + QLatin1Char('@') + release.trackArtists.value(i);
        }
        // Six '|'-separated fields, the last being the tracks joined by ','. A release with no
        // tracks therefore ends in '|', as in "|Sem Nada||||".
        lines << QStringList{release.artist,  release.title, release.date,
                             release.country, release.genre, tracks.join(QLatin1Char(','))}
                     .join(QLatin1Char('|'));
    }
    return lines;
}

const char* const kDiscId = "lwHl8fGzJyLXQR33ug60E8jhf4k-";
// The same table of contents as the disc-reader tests: three tracks at 150, 300 and 450, with
// lead-out 600.
const char* const kToc = "1 3 600 150 300 450";

// A release of two media, the disc being the second one; the first has as many tracks.
const char* const kTwoMedia = R"({"id": "lwHl8fGzJyLXQR33ug60E8jhf4k-", "releases": [
  {"id": "r1", "title": "Tropicália 2", "date": "1993-08", "country": "BR",
   "artist-credit": [{"name": "Caetano Veloso", "joinphrase": " & "},
                     {"name": "Gilberto Gil", "joinphrase": ""}],
   "genres": [{"name": "tropicália", "count": 2}, {"name": "mpb", "count": 5}],
   "media": [
     {"position": 1, "track-count": 3, "discs": [{"id": "outro-disco-aaaaaaaaaaaaaaaa-"}],
      "tracks": [{"number": "1", "position": 1, "title": "Primeiro"},
                 {"number": "2", "position": 2, "title": "Segundo"},
                 {"number": "3", "position": 3, "title": "Terceiro"}]},
     {"position": 2, "track-count": 3, "discs": [{"id": "lwHl8fGzJyLXQR33ug60E8jhf4k-"}],
      "tracks": [{"number": "1", "position": 1, "title": "Haiti"},
                 {"number": "2", "position": 2, "title": "Cinema Novo",
                  "artist-credit": [{"name": "Gilberto Gil", "joinphrase": " feat. "},
                                    {"name": "Caetano Veloso", "joinphrase": ""}]},
                 {"number": "3", "position": 3, "title": "Aboio"}]}]},
  {"id": "r2", "title": "Tropicália 2", "date": "2006", "country": "JP",
   "artist-credit": [{"name": "Caetano Veloso & Gilberto Gil"}],
   "media": [{"position": 1, "discs": [{"id": "lwHl8fGzJyLXQR33ug60E8jhf4k-"}],
              "tracks": [{"title": "Haiti"}, {"title": "Cinema Novo"}, {"title": "Aboio"}]}]}
]})";

}  // namespace

class MusicBrainz : public QObject {
    Q_OBJECT

  private:
    // One server serves the whole test object. Its fields are read as requests arrive, and
    // `requests` keeps every request of every test, so tests count against a `before` taken at
    // their start.
    FakeService service_;

    // Looks the disc up with the server answering `status` and `body`, and waits for its answer.
    bool lookUp(Outcome& outcome, int status, const QByteArray& body,
                const QString& discId = QString::fromLatin1(kDiscId)) {
        // Each field is reset because earlier tests leave it set, for example silent after the
        // timeout test.
        service_.status = status;
        service_.body = body;
        service_.silent = false;
        service_.redirectsLeft = 0;
        // Local, so nothing still pending from this lookup can reach a later test.
        MusicBrainzLookup lookup;
        watch(lookup, outcome);
        lookup.lookUp(discId, QString::fromLatin1(kToc));
        // True only if a signal came within 10 s, the event loop then drained, and the lookup is
        // no longer busy.
        return QTest::qWaitFor([&outcome] { return outcome.said() > 0; }, 10000) &&
               loopCameRound() && !lookup.busy();
    }

  private slots:
    void initTestCase();
    void answersOfTheService_data();
    void answersOfTheService();
    void theRequestNamesTheDiscAndTheProgram();
    void aSlowAnswerIsGivenUpOn();
    void aServiceOutOfReachIsSaidSo();
    void anAbortedLookupSaysNothing();
    void lookupsAreASecondApart();
    void redirects_data();
    void redirects();
    void spacingOfRequests_data();
    void spacingOfRequests();
    void releasesOfAnswers_data();
    void releasesOfAnswers();
    void answersOfTheWrongShape_data();
    void answersOfTheWrongShape();
};

void MusicBrainz::initTestCase() {
    // Lookups take the service address from this variable, so every request of this test object
    // goes to the fake server.
    qputenv("SONORELO_MUSICBRAINZ", service_.address().toLatin1());
    // Cleared so that a value set in the shell cannot change the default 20000 ms checked below.
    qunsetenv("SONORELO_MUSICBRAINZ_ESPERA");
    QCOMPARE(MusicBrainzLookup::serviceAddress(), QUrl(service_.address()));
    QCOMPARE(MusicBrainzLookup::timeoutMs(), 20000);
}

void MusicBrainz::answersOfTheService_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("releases");  // as described(); empty: none found
    QTest::addColumn<QString>("sentence");      // empty: found, not failed

    // With no country or genre in the answer, those fields stay empty. Tracks without a credit
    // take the release's artist credit.
    QTest::newRow("one release")
        << 200
        << QByteArray(R"({"releases": [{"id": "r", "title": "Construção", "date": "1971",
             "artist-credit": [{"name": "Chico Buarque"}],
             "media": [{"discs": [{"id": "lwHl8fGzJyLXQR33ug60E8jhf4k-"}],
                        "tracks": [{"title": "Deus lhe Pague"}, {"title": "Cotidiano"},
                                   {"title": "Construção"}]}]}]})")
        << QStringList{"Chico Buarque|Construção|1971|||Deus lhe Pague@Chico Buarque,"
                       "Cotidiano@Chico Buarque,Construção@Chico Buarque"}
        << QString();
    // Only the second medium's tracks appear, because its discs list this id. The genre is the one
    // with the most votes, 5 over 2. A track's own credit, joined by its own phrases, replaces the
    // release's credit.
    QTest::newRow("several releases, the medium of this disc")
        << 200 << QByteArray(kTwoMedia)
        << QStringList{"Caetano Veloso & Gilberto Gil|Tropicália 2|1993-08|BR|mpb|"
                       "Haiti@Caetano Veloso & Gilberto Gil,"
                       "Cinema Novo@Gilberto Gil feat. Caetano Veloso,"
                       "Aboio@Caetano Veloso & Gilberto Gil",
                       "Caetano Veloso & Gilberto Gil|Tropicália 2|2006|JP||"
                       "Haiti@Caetano Veloso & Gilberto Gil,"
                       "Cinema Novo@Caetano Veloso & Gilberto Gil,"
                       "Aboio@Caetano Veloso & Gilberto Gil"}
        << QString();
    // A 404 means no match. It gives found with an empty list, not failed.
    QTest::newRow("no match: not found")
        << 404 << QByteArray(R"({"error": "Not Found", "help": "..."})") << QStringList()
        << QString();
    QTest::newRow("no match: an empty list")
        << 200 << QByteArray(R"({"release-count": 0, "release-offset": 0, "releases": []})")
        << QStringList() << QString();
    // Other error statuses fail, and the status number appears in the sentence.
    QTest::newRow("an error of the service")
        << 500 << QByteArray(R"({"error": "Internal server error"})") << QStringList()
        << QStringLiteral("O MusicBrainz respondeu com o erro 500.");
    const QString wait = QStringLiteral(
        "O MusicBrainz não atendeu agora: o serviço pediu para esperar; tente de novo em alguns "
        "minutos.");
    // 503 and 429 both ask the user to wait, with the same sentence.
    QTest::newRow("too many requests: 503")
        << 503
        << QByteArray(R"({"error": "Your requests are exceeding the allowable rate limit."})")
        << QStringList() << wait;
    QTest::newRow("too many requests: 429")
        << 429 << QByteArray(R"({"error": "Too Many Requests"})") << QStringList() << wait;
    // The first release is well formed, but the second's title is a number, so the whole answer is
    // refused and the first release is not proposed either.
    QTest::newRow("an answer of the wrong shape")
        << 200
        << QByteArray(R"({"releases": [{"title": "Um", "media": []}, {"title": 7, "media": {}}]})")
        << QStringList()
        << QStringLiteral(
               "A resposta do MusicBrainz não tem a forma esperada (o título de um "
               "lançamento não é um texto); nada foi proposto.");
    // Control characters go (a line break and a tab become a space), and so do the marks that
    // turn the text around; an endless title is cut.
    QTest::newRow("control characters and a megabyte title")
        << 200
        << QByteArray(R"({"releases": [{"title": "A\u0007\u001b[31mB\nC\u202eD",
             "artist-credit": [{"name": "E\u0000F\tG", "joinphrase": "\r\n& "},
                               {"name": "H"}],
             "media": [{"tracks": [{"title": ")") +
               QByteArray(1 << 20, 'x') + QByteArray(R"("}]}]}]})")
        << QStringList{"EF G & H|A[31mB CD||||" + QString(200, QLatin1Char('x')) + "@EF G & H"}
        << QString();
    QTest::newRow("an answer that is not JSON")
        << 200 << QByteArray("<html>manutenção</html>") << QStringList()
        << QStringLiteral("A resposta do MusicBrainz não pôde ser lida.");
}

void MusicBrainz::answersOfTheService() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, releases);
    QFETCH(QString, sentence);
    Outcome outcome;
    QVERIFY(lookUp(outcome, status, body));
    // Exactly one signal is expected, whether found or failed.
    QCOMPARE(outcome.said(), 1);
    QCOMPARE(outcome.sentence, sentence);
    QCOMPARE(described(outcome.releases), releases);
}

void MusicBrainz::theRequestNamesTheDiscAndTheProgram() {
    const QByteArray none = R"({"releases": []})";
    // The empty id exercises the lookup by table of contents alone.
    for (const QString& discId : {QString::fromLatin1(kDiscId), QString()}) {
        Outcome outcome;
        QVERIFY(lookUp(outcome, 200, none, discId));
        const Request& request = service_.requests.back();
        // The request line is "METHOD target VERSION", so the second word is the path with its
        // query.
        const QUrl url(QString::fromLatin1(request.line.split(' ').value(1)));
        // Without an id, "-" asks for what the table of contents alone matches.
        QCOMPARE(url.path(), QStringLiteral("/ws/2/discid/") +
                                 (discId.isEmpty() ? QStringLiteral("-") : discId));
        const QStringList query = url.query().split(QLatin1Char('&'));
        // The spaces of the table of contents are sent as '+'.
        QVERIFY2(query.contains(QStringLiteral("toc=1+3+600+150+300+450")),
                 qPrintable(url.query()));
        QVERIFY(query.contains(QStringLiteral("inc=artist-credits+recordings+genres")));
        QVERIFY(query.contains(QStringLiteral("fmt=json")));
        // The user agent must be "name/version ( contact )", the form the service asks clients to
        // identify themselves with.
        QVERIFY2(
            request.userAgent.startsWith("Sonorelo/2.1 ( ") && request.userAgent.endsWith(" )"),
            request.userAgent.constData());
    }
}

void MusicBrainz::aSlowAnswerIsGivenUpOn() {
    // A 300 ms timeout, taken when the lookup starts. It is cleared after the wait so that later
    // lookups get the default again.
    qputenv("SONORELO_MUSICBRAINZ_ESPERA", "300");
    // The server accepts the connection and never answers.
    service_.silent = true;
    MusicBrainzLookup lookup;
    Outcome outcome;
    watch(lookup, outcome);
    lookup.lookUp(QString::fromLatin1(kDiscId), QString::fromLatin1(kToc));
    // Busy at once, because the request is only sent later by the event loop.
    QVERIFY(lookup.busy());
    QVERIFY(QTest::qWaitFor([&outcome] { return outcome.said() > 0; }, 10000));
    qunsetenv("SONORELO_MUSICBRAINZ_ESPERA");
    QCOMPARE(outcome.sentence, QStringLiteral("O MusicBrainz não respondeu a tempo."));
    QVERIFY(!lookup.busy());
    // The connection given up is closed, and nothing more is said of it.
    QVERIFY(QTest::qWaitFor([this] { return service_.openConnections == 0; }, 10000));
    QVERIFY(loopCameRound());
    QCOMPARE(outcome.said(), 1);
}

void MusicBrainz::aServiceOutOfReachIsSaidSo() {
    // The port is taken from a listener that is then closed, so connecting to it is refused rather
    // than left waiting.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    qputenv("SONORELO_MUSICBRAINZ", QByteArray("http://127.0.0.1:") + QByteArray::number(port));
    Outcome outcome;
    // The status and body are never used, because no connection is made.
    QVERIFY(lookUp(outcome, 200, {}));
    // The real address is restored before the comparisons, because a failing QCOMPARE returns at
    // once and would leave the closed port for later tests.
    qputenv("SONORELO_MUSICBRAINZ", service_.address().toLatin1());
    QCOMPARE(outcome.said(), 1);
    QCOMPARE(outcome.sentence,
             QStringLiteral("Não foi possível falar com o MusicBrainz: a conexão foi recusada."));
}

// Dropped before its turn to send, and dropped while the server keeps it waiting: either way
// the next lookup of the same object is the only one answered.
void MusicBrainz::anAbortedLookupSaysNothing() {
    MusicBrainzLookup lookup;
    Outcome outcome;
    watch(lookup, outcome);
    const std::size_t before = service_.requests.size();

    lookup.lookUp(QString::fromLatin1(kDiscId), QString::fromLatin1(kToc));
    // Aborted straight away, before its request reaches the server. busy() must be false at once.
    lookup.abort();
    QVERIFY(!lookup.busy());

    service_.silent = true;
    lookup.lookUp(QString::fromLatin1(kDiscId), QString::fromLatin1(kToc));
    // Waiting for exactly one more request shows that the first lookup never sent one. This second
    // lookup is then aborted while the server holds it.
    QVERIFY(QTest::qWaitFor([&] { return service_.requests.size() == before + 1; }, 10000));
    lookup.abort();
    QVERIFY(!lookup.busy());
    // The aborted connection must be closed on the client side for the server's count to drop to
    // zero.
    QVERIFY(QTest::qWaitFor([this] { return service_.openConnections == 0; }, 10000));

    service_.silent = false;
    service_.status = 200;
    service_.body = R"({"releases": []})";
    lookup.lookUp(QString::fromLatin1(kDiscId), QString::fromLatin1(kToc));
    QVERIFY(QTest::qWaitFor([&outcome] { return outcome.said() > 0; }, 10000));
    QVERIFY(loopCameRound());
    QCOMPARE(outcome.foundCount, 1);
    QCOMPARE(outcome.failedCount, 0);
    // Two requests in all, from the second and third lookups. Only the third is answered, and no
    // late failure arrives from the aborted ones.
    QCOMPARE(service_.requests.size(), before + 2);
}

void MusicBrainz::lookupsAreASecondApart() {
    service_.status = 200;
    service_.body = R"({"releases": []})";
    service_.silent = false;
    MusicBrainzLookup first;
    MusicBrainzLookup second;
    Outcome one;
    Outcome two;
    watch(first, one);
    watch(second, two);
    const std::size_t before = service_.requests.size();
    first.lookUp(QString::fromLatin1(kDiscId), QString::fromLatin1(kToc));
    second.lookUp(QString::fromLatin1(kDiscId), QString::fromLatin1(kToc));
    QVERIFY(QTest::qWaitFor([&] { return one.said() > 0 && two.said() > 0; }, 10000));
    QCOMPARE(service_.requests.size(), before + 2);
    // Two separate objects are still kept a second apart. The check allows 900 ms to leave room
    // for timer slack.
    const qint64 apart =
        service_.requests[before + 1].arrivedMs - service_.requests[before].arrivedMs;
    QVERIFY2(apart >= 900, qPrintable(QString::number(apart)));
}

// Each redirect is a request of its own, a second after the one before; at most five are
// followed, and one back to an address already asked is a loop, said as such.
void MusicBrainz::redirects_data() {
    QTest::addColumn<int>("redirects");  // how many the server gives before answering
    QTest::addColumn<QByteArray>("location");
    QTest::addColumn<int>("requests");      // how many the lookup makes
    QTest::addColumn<QString>("sentence");  // empty: the answer was found
    QTest::newRow("two, then the answer")
        << 2 << QByteArray("/ws/2/discid/novo{n}") << 3 << QString();
    // A location without '/' is resolved against the address just asked, and gives one redirect
    // and the answer.
    QTest::newRow("a relative address") << 1 << QByteArray("outro") << 2 << QString();
    QTest::newRow("five, then the answer")
        << 5 << QByteArray("http://127.0.0.1:{port}/salto{n}") << 6 << QString();
    // The server redirects to "/volta" every time. The first redirect is followed (request 2), and
    // the next one points back to "/volta", already asked, so the lookup stops there.
    QTest::newRow("a loop") << 1000 << QByteArray("/volta") << 2
                            << QStringLiteral(
                                   "O MusicBrainz redirecionou o pedido em círculo, de volta a "
                                   "um endereço já pedido; tente de novo mais tarde.");
    // Six requests are the first one plus five redirects followed. The sixth redirect is refused
    // without a request.
    QTest::newRow("more than five")
        << 1000 << QByteArray("/salto{n}") << 6
        << QStringLiteral(
               "O MusicBrainz redirecionou o pedido mais de 5 vezes; tente de novo "
               "mais tarde.");
    // A non-HTTP address is not followed at all, so only the first request is made.
    QTest::newRow("to another kind of address")
        << 1 << QByteArray("ftp://127.0.0.1/x") << 1
        << QStringLiteral(
               "O MusicBrainz redirecionou o pedido para um endereço inseguro "
               "(ftp://127.0.0.1/x), que não foi seguido.");
}

void MusicBrainz::redirects() {
    QFETCH(int, redirects);
    QFETCH(QByteArray, location);
    QFETCH(int, requests);
    QFETCH(QString, sentence);
    service_.silent = false;
    service_.status = 200;
    service_.body = R"({"releases": [{"title": "Fim", "media": [{"tracks": [{"title": "Um"}]}]}]})";
    service_.redirectsLeft = redirects;
    // "{port}" becomes the fake server's port, or nothing if its address has none.
    service_.location =
        location.replace("{port}", QUrl(service_.address()).port() == -1
                                       ? QByteArray()
                                       : QByteArray::number(QUrl(service_.address()).port()));
    const std::size_t before = service_.requests.size();
    MusicBrainzLookup lookup;
    Outcome outcome;
    watch(lookup, outcome);
    lookup.lookUp(QString::fromLatin1(kDiscId), QString::fromLatin1(kToc));
    // 15 s instead of 10 s, because up to six requests a second apart take over five seconds.
    QVERIFY(QTest::qWaitFor([&outcome] { return outcome.said() > 0; }, 15000));
    QVERIFY(loopCameRound());
    // Reset so that later tests get answers without redirects.
    service_.redirectsLeft = 0;
    QCOMPARE(outcome.said(), 1);
    QCOMPARE(outcome.sentence, sentence);
    // On success the one release "Fim" is found; on failure, none.
    QCOMPARE(outcome.releases.size(), std::size_t(sentence.isEmpty() ? 1 : 0));
    QCOMPARE(int(service_.requests.size() - before), requests);
    // Every two consecutive requests, redirects included, must be about a second apart.
    for (std::size_t i = before + 1; i < service_.requests.size(); ++i) {
        const qint64 apart = service_.requests[i].arrivedMs - service_.requests[i - 1].arrivedMs;
        QVERIFY2(apart >= 900, qPrintable(QString::number(apart)));
    }
}

void MusicBrainz::spacingOfRequests_data() {
    QTest::addColumn<QList<qint64>>("asked");  // the moments each request asks to go
    QTest::addColumn<QList<qint64>>("waits");  // how long each is told to wait
    // Nothing was booked before, so even a request at 5000 ms goes at once.
    QTest::newRow("the first goes at once") << QList<qint64>{5000} << QList<qint64>{0};
    QTest::newRow("seconds apart, none waits")
        << QList<qint64>{0, 1000, 2500} << QList<qint64>{0, 0, 0};
    // 0 goes at once, 10 is booked at 1000 and waits 990, 20 is booked at 2000 and waits 1980, 30
    // is booked at 3000 and waits 2970.
    QTest::newRow("close together, each a second after the one before")
        << QList<qint64>{0, 10, 20, 30} << QList<qint64>{0, 990, 1980, 2970};
    // 100 is booked at 1000 and waits 900. At 5000 the last slot, 1000, is over a second past, so
    // it waits 0. 5200 is booked at 6000 and waits 800.
    QTest::newRow("a pause lets the next go at once")
        << QList<qint64>{0, 100, 5000, 5200} << QList<qint64>{0, 900, 0, 800};
}

void MusicBrainz::spacingOfRequests() {
    QFETCH(QList<qint64>, asked);
    QFETCH(QList<qint64>, waits);
    // A fresh object spaced 1000 ms, sharing nothing with the lookups. book() returns the wait for
    // a request asked at `now`.
    disc::RequestSpacing spacing(1000);
    QList<qint64> told;
    for (const qint64 now : asked) told << spacing.book(now);
    QCOMPARE(told, waits);
}

void MusicBrainz::releasesOfAnswers_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("trackCount");
    QTest::addColumn<QStringList>("releases");

    // Here the medium is chosen by the disc id, so the track count of 3, which both media have,
    // does not decide it.
    QTest::newRow("the medium named by the disc id")
        << QByteArray(kTwoMedia) << 3
        << QStringList{
               "Caetano Veloso & Gilberto Gil|Tropicália 2|1993-08|BR|mpb|"
               "Haiti@Caetano Veloso & Gilberto Gil,"
               "Cinema Novo@Gilberto Gil feat. Caetano Veloso,"
               "Aboio@Caetano Veloso & Gilberto Gil",
               "Caetano Veloso & Gilberto Gil|Tropicália 2|2006|JP||"
               "Haiti@Caetano Veloso & Gilberto Gil,"
               "Cinema Novo@Caetano Veloso & Gilberto Gil,"
               "Aboio@Caetano Veloso & Gilberto Gil"};
    // What the service offers for the table of contents alone names no disc id.
    const QByteArray byToc = R"({"releases": [{"title": "Acabou Chorare",
        "artist-credit": [{"artist": {"name": "Novos Baianos"}, "joinphrase": ""}],
        "release-group": {"genres": [{"name": "samba", "count": 1}]},
        "media": [{"track-count": 2, "tracks": [{"title": "Brasil Pandeiro"}, {"title": "Mistério do Planeta"}]},
                  {"track-count": 3, "tracks": [{"recording": {"title": "Preta Pretinha",
                                                  "artist-credit": [{"name": "Moraes Moreira"}]}},
                                                {"title": "Swing de Campo Grande"},
                                                {"title": "Besta é Tu"}]}]}]})";
    // Without disc ids, the medium is the one with 3 tracks, the second. The artist comes from
    // "artist" → "name", the genre from the release group, and the first track's title and credit
    // from its recording.
    QTest::newRow("the medium with as many tracks, names from the artist and the recording")
        << byToc << 3
        << QStringList{
               "Novos Baianos|Acabou Chorare|||samba|Preta Pretinha@Moraes Moreira,"
               "Swing de Campo Grande@Novos Baianos,Besta é Tu@Novos Baianos"};
    // No medium has 4 tracks. The release is still listed, with an empty tracks field.
    QTest::newRow("media that cannot be told apart give no tracks")
        << byToc << 4 << QStringList{"Novos Baianos|Acabou Chorare|||samba|"};
    // Missing fields give empty texts, and a null "media" counts as absent. "media" as text, by
    // contrast, is a shape error below.
    QTest::newRow("missing fields")
        << QByteArray(R"({"releases": [{"title": "Sem Nada"}, {"title": "Só", "media": null}]})")
        << 3 << QStringList{"|Sem Nada||||", "|Só||||"};
    QTest::newRow("no release") << QByteArray(R"({"releases": []})") << 3 << QStringList();
}

void MusicBrainz::releasesOfAnswers() {
    QFETCH(QByteArray, json);
    QFETCH(int, trackCount);
    QFETCH(QStringList, releases);
    // readAnswer is called directly with the disc id and the track count that choose the medium.
    const disc::Answer answer = disc::readAnswer(json, QString::fromLatin1(kDiscId), trackCount);
    QCOMPARE(answer.problem, QString());
    QCOMPARE(described(answer.releases), releases);
}

// An answer that is no JSON, or whose parts have the wrong types, gives no release and says what
// is wrong in one sentence.
void MusicBrainz::answersOfTheWrongShape_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("what");  // empty: no JSON at all
    QTest::newRow("bad JSON") << QByteArray(R"({"releases": [{"title": )") << QString();
    QTest::newRow("not an object") << QByteArray("[1, 2]") << QString();
    QTest::newRow("nothing") << QByteArray() << QString();
    // A missing "releases" is a shape error, unlike the 404 answer, which is no match.
    QTest::newRow("no list of releases")
        << QByteArray(R"({"id": "x"})") << "não traz a lista de lançamentos";
    QTest::newRow("releases not a list") << QByteArray(R"({"releases": {"title": "A"}})")
                                         << "a lista de lançamentos não é uma lista";
    QTest::newRow("a release that is a number")
        << QByteArray(R"({"releases": [{"title": "A"}, 7]})") << "um lançamento não é um objeto";
    QTest::newRow("media that is text")
        << QByteArray(R"({"releases": [{"title": "A", "media": "não"}]})")
        << "a lista de discos do lançamento não é uma lista";
    QTest::newRow("a track title that is a number")
        << QByteArray(R"({"releases": [{"title": "A", "media": [{"tracks": [{"title": 3}]}]}]})")
        << "o título de uma faixa não é um texto";
    QTest::newRow("a credit that is text")
        << QByteArray(R"({"releases": [{"title": "A", "artist-credit": "B"}]})")
        << "um crédito de artista não é uma lista";
    QTest::newRow("votes that are text")
        << QByteArray(R"({"releases": [{"title": "A", "genres": [{"name": "g", "count": "9"}]}]})")
        << "os votos de um gênero não são um número";
    // A release with neither a title nor tracks is refused, while {"title": "Sem Nada"} above is
    // accepted.
    QTest::newRow("two releases with nothing in them")
        << QByteArray(R"({"releases": [{}, {}]})") << "um lançamento não tem título nem faixas";
}

void MusicBrainz::answersOfTheWrongShape() {
    QFETCH(QByteArray, json);
    QFETCH(QString, what);
    const disc::Answer answer = disc::readAnswer(json, QString::fromLatin1(kDiscId), 3);
    QVERIFY(answer.releases.empty());
    // An empty `what` stands for anything that is not a JSON object, including an empty body and a
    // top-level array. All other cases wrap `what` in the shape sentence.
    QCOMPARE(answer.problem,
             what.isEmpty() ? QStringLiteral("A resposta do MusicBrainz não pôde ser lida.")
                            : QStringLiteral("A resposta do MusicBrainz não tem a forma esperada "
                                             "(%1); nada foi proposto.")
                                  .arg(what));
}

QTEST_GUILESS_MAIN(MusicBrainz)
#include "tst_musicbrainz.moc"
