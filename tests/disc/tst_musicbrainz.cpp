// The lookup of a disc id on MusicBrainz, against a server on 127.0.0.1 that answers as the
// service does (answers written by hand here), and the reading of those answers.
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include "platform/disc/musicbrainz.h"
#include "platform/disc/requestspacing.h"

using disc::MusicBrainzLookup;
using disc::Release;

namespace {

// One request as the server received it.
struct Request {
    QByteArray line;  // "GET /ws/2/discid/... HTTP/1.1"
    QByteArray userAgent;
    qint64 arrivedMs = 0;
};

// A web service on 127.0.0.1 giving every request the answer set last, or none at all.
class FakeService : public QObject {
  public:
    int status = 200;
    QByteArray body;
    bool silent = false;  // takes requests and never answers them
    std::vector<Request> requests;
    int openConnections = 0;

    FakeService() {
        clock_.start();
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) take(socket);
        });
    }
    QString address() const {
        return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort());
    }

  private:
    QTcpServer server_;
    QElapsedTimer clock_;

    void take(QTcpSocket* socket) {
        ++openConnections;
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            --openConnections;
            socket->deleteLater();
        });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            QByteArray& received = pending_[socket];
            received += socket->readAll();
            if (!received.contains("\r\n\r\n")) return;
            Request request;
            const QList<QByteArray> lines = received.split('\n');
            request.line = lines.first().trimmed();
            for (const QByteArray& line : lines) {
                if (line.toLower().startsWith("user-agent:"))
                    request.userAgent = line.mid(11).trimmed();
            }
            request.arrivedMs = clock_.elapsed();
            requests.push_back(request);
            pending_.remove(socket);
            if (silent) return;
            socket->write("HTTP/1.1 " + QByteArray::number(status) + " Resposta\r\n" +
                          "Content-Type: application/json; charset=utf-8\r\n" +
                          "Content-Length: " + QByteArray::number(body.size()) + "\r\n" +
                          "Connection: close\r\n\r\n" + body);
            socket->disconnectFromHost();
        });
    }
    QHash<QTcpSocket*, QByteArray> pending_;
};

// What a lookup said: every signal it gave.
struct Outcome {
    int foundCount = 0;
    int failedCount = 0;
    std::vector<Release> releases;
    QString sentence;
    int said() const { return foundCount + failedCount; }
};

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
            tracks << release.tracks[i] + QLatin1Char('@') + release.trackArtists.value(i);
        }
        lines << QStringList{release.artist,  release.title, release.date,
                             release.country, release.genre, tracks.join(QLatin1Char(','))}
                     .join(QLatin1Char('|'));
    }
    return lines;
}

const char* const kDiscId = "lwHl8fGzJyLXQR33ug60E8jhf4k-";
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
    FakeService service_;

    // Looks the disc up with the server answering `status` and `body`, and waits for its answer.
    bool lookUp(Outcome& outcome, int status, const QByteArray& body,
                const QString& discId = QString::fromLatin1(kDiscId)) {
        service_.status = status;
        service_.body = body;
        service_.silent = false;
        MusicBrainzLookup lookup;
        watch(lookup, outcome);
        lookup.lookUp(discId, QString::fromLatin1(kToc));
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
    void spacingOfRequests_data();
    void spacingOfRequests();
    void releasesOfAnswers_data();
    void releasesOfAnswers();
};

void MusicBrainz::initTestCase() {
    qputenv("SONORELO_MUSICBRAINZ", service_.address().toLatin1());
    qunsetenv("SONORELO_MUSICBRAINZ_ESPERA");
    QCOMPARE(MusicBrainzLookup::serviceAddress(), QUrl(service_.address()));
    QCOMPARE(MusicBrainzLookup::timeoutMs(), 20000);
}

void MusicBrainz::answersOfTheService_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("releases");  // as described(); empty: none found
    QTest::addColumn<QString>("sentence");      // empty: found, not failed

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
    QTest::newRow("no match: not found")
        << 404 << QByteArray(R"({"error": "Not Found", "help": "..."})") << QStringList()
        << QString();
    QTest::newRow("no match: an empty list")
        << 200 << QByteArray(R"({"release-count": 0, "release-offset": 0, "releases": []})")
        << QStringList() << QString();
    QTest::newRow("an error of the service")
        << 500 << QByteArray(R"({"error": "Internal server error"})") << QStringList()
        << QStringLiteral("O MusicBrainz respondeu com o erro 500.");
    QTest::newRow("too many requests")
        << 503
        << QByteArray(R"({"error": "Your requests are exceeding the allowable rate limit."})")
        << QStringList()
        << QStringLiteral(
               "O MusicBrainz está recebendo pedidos demais e recusou este; tente de "
               "novo daqui a pouco.");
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
    QCOMPARE(outcome.said(), 1);
    QCOMPARE(outcome.sentence, sentence);
    QCOMPARE(described(outcome.releases), releases);
}

void MusicBrainz::theRequestNamesTheDiscAndTheProgram() {
    const QByteArray none = R"({"releases": []})";
    for (const QString& discId : {QString::fromLatin1(kDiscId), QString()}) {
        Outcome outcome;
        QVERIFY(lookUp(outcome, 200, none, discId));
        const Request& request = service_.requests.back();
        const QUrl url(QString::fromLatin1(request.line.split(' ').value(1)));
        // Without an id, "-" asks for what the table of contents alone matches.
        QCOMPARE(url.path(), QStringLiteral("/ws/2/discid/") +
                                 (discId.isEmpty() ? QStringLiteral("-") : discId));
        const QStringList query = url.query().split(QLatin1Char('&'));
        QVERIFY2(query.contains(QStringLiteral("toc=1+3+600+150+300+450")),
                 qPrintable(url.query()));
        QVERIFY(query.contains(QStringLiteral("inc=artist-credits+recordings+genres")));
        QVERIFY(query.contains(QStringLiteral("fmt=json")));
        QVERIFY2(
            request.userAgent.startsWith("Sonorelo/2.1 ( ") && request.userAgent.endsWith(" )"),
            request.userAgent.constData());
    }
}

void MusicBrainz::aSlowAnswerIsGivenUpOn() {
    qputenv("SONORELO_MUSICBRAINZ_ESPERA", "300");
    service_.silent = true;
    MusicBrainzLookup lookup;
    Outcome outcome;
    watch(lookup, outcome);
    lookup.lookUp(QString::fromLatin1(kDiscId), QString::fromLatin1(kToc));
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
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    qputenv("SONORELO_MUSICBRAINZ", QByteArray("http://127.0.0.1:") + QByteArray::number(port));
    Outcome outcome;
    QVERIFY(lookUp(outcome, 200, {}));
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
    lookup.abort();
    QVERIFY(!lookup.busy());

    service_.silent = true;
    lookup.lookUp(QString::fromLatin1(kDiscId), QString::fromLatin1(kToc));
    QVERIFY(QTest::qWaitFor([&] { return service_.requests.size() == before + 1; }, 10000));
    lookup.abort();
    QVERIFY(!lookup.busy());
    QVERIFY(QTest::qWaitFor([this] { return service_.openConnections == 0; }, 10000));

    service_.silent = false;
    service_.status = 200;
    service_.body = R"({"releases": []})";
    lookup.lookUp(QString::fromLatin1(kDiscId), QString::fromLatin1(kToc));
    QVERIFY(QTest::qWaitFor([&outcome] { return outcome.said() > 0; }, 10000));
    QVERIFY(loopCameRound());
    QCOMPARE(outcome.foundCount, 1);
    QCOMPARE(outcome.failedCount, 0);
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
    const qint64 apart =
        service_.requests[before + 1].arrivedMs - service_.requests[before].arrivedMs;
    QVERIFY2(apart >= 900, qPrintable(QString::number(apart)));
}

void MusicBrainz::spacingOfRequests_data() {
    QTest::addColumn<QList<qint64>>("asked");  // the moments each request asks to go
    QTest::addColumn<QList<qint64>>("waits");  // how long each is told to wait
    QTest::newRow("the first goes at once") << QList<qint64>{5000} << QList<qint64>{0};
    QTest::newRow("seconds apart, none waits")
        << QList<qint64>{0, 1000, 2500} << QList<qint64>{0, 0, 0};
    QTest::newRow("close together, each a second after the one before")
        << QList<qint64>{0, 10, 20, 30} << QList<qint64>{0, 990, 1980, 2970};
    QTest::newRow("a pause lets the next go at once")
        << QList<qint64>{0, 100, 5000, 5200} << QList<qint64>{0, 900, 0, 800};
}

void MusicBrainz::spacingOfRequests() {
    QFETCH(QList<qint64>, asked);
    QFETCH(QList<qint64>, waits);
    disc::RequestSpacing spacing(1000);
    QList<qint64> told;
    for (const qint64 now : asked) told << spacing.book(now);
    QCOMPARE(told, waits);
}

void MusicBrainz::releasesOfAnswers_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("trackCount");
    QTest::addColumn<QStringList>("releases");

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
    QTest::newRow("the medium with as many tracks, names from the artist and the recording")
        << byToc << 3
        << QStringList{
               "Novos Baianos|Acabou Chorare|||samba|Preta Pretinha@Moraes Moreira,"
               "Swing de Campo Grande@Novos Baianos,Besta é Tu@Novos Baianos"};
    QTest::newRow("media that cannot be told apart give no tracks")
        << byToc << 4 << QStringList{"Novos Baianos|Acabou Chorare|||samba|"};
    QTest::newRow("missing fields")
        << QByteArray(R"({"releases": [{"title": "Sem Nada"}, 7, {"media": "não"}]})") << 3
        << QStringList{"|Sem Nada||||", "|||||"};
    QTest::newRow("bad JSON") << QByteArray(R"({"releases": [{"title": )") << 3 << QStringList();
    QTest::newRow("not an object") << QByteArray("[1, 2]") << 3 << QStringList();
    QTest::newRow("nothing") << QByteArray() << 3 << QStringList();
}

void MusicBrainz::releasesOfAnswers() {
    QFETCH(QByteArray, json);
    QFETCH(int, trackCount);
    QFETCH(QStringList, releases);
    QCOMPARE(described(disc::releasesOfAnswer(json, QString::fromLatin1(kDiscId), trackCount)),
             releases);
}

QTEST_GUILESS_MAIN(MusicBrainz)
#include "tst_musicbrainz.moc"
