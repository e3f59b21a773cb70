#include "platform/disc/musicbrainz.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include "platform/disc/requestspacing.h"

namespace disc {

namespace {

// The service allows each client one request a second; every lookup of the process books its
// turn here, on one steady clock.
qint64 waitForTurn() {
    static QElapsedTimer clock;
    static RequestSpacing spacing(1000);
    if (!clock.isValid()) clock.start();
    return spacing.book(clock.elapsed());
}

QString userAgent() {
    const QString contact = QStringLiteral(SONORELO_HOMEPAGE);
    return QStringLiteral("Sonorelo/%1 ( %2 )")
        .arg(QStringLiteral(SONORELO_VERSION),
             contact.isEmpty() ? QStringLiteral("sem contato") : contact);
}

// The number of tracks in a table of contents "first last lead-out offsets...".
int tracksOfToc(const QString& toc) {
    const QStringList numbers = toc.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (numbers.size() < 2) return 0;
    return numbers[1].toInt() - numbers[0].toInt() + 1;
}

QString reasonOf(const QNetworkReply* reply) {
    switch (reply->error()) {
        case QNetworkReply::ConnectionRefusedError:
            return QStringLiteral("a conexão foi recusada");
        case QNetworkReply::RemoteHostClosedError:
            return QStringLiteral("a conexão caiu antes da resposta");
        case QNetworkReply::HostNotFoundError:
            return QStringLiteral("o endereço %1 não foi encontrado; o computador está na rede?")
                .arg(reply->url().host());
        case QNetworkReply::TimeoutError:
            return QStringLiteral("a conexão demorou demais");
        case QNetworkReply::SslHandshakeFailedError:
            return QStringLiteral("a conexão segura não pôde ser estabelecida");
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::NetworkSessionFailedError:
            return QStringLiteral("o computador está sem rede");
        default:
            return reply->errorString();
    }
}

// An artist credit as the service writes it on a cover: each name followed by its join phrase
// ("Tom Jobim", " & ", "Elis Regina").
QString creditOf(const QJsonValue& credit) {
    QString names;
    for (const QJsonValue& part : credit.toArray()) {
        const QJsonObject name = part.toObject();
        QString shown = name.value(QLatin1String("name")).toString();
        if (shown.isEmpty()) {
            shown = name.value(QLatin1String("artist"))
                        .toObject()
                        .value(QLatin1String("name"))
                        .toString();
        }
        names += shown + name.value(QLatin1String("joinphrase")).toString();
    }
    return names.trimmed();
}

// The genre with the most votes, the first of those tied.
QString genreOf(const QJsonObject& owner) {
    QString genre;
    int votes = -1;
    for (const QJsonValue& value : owner.value(QLatin1String("genres")).toArray()) {
        const QJsonObject item = value.toObject();
        const int count = item.value(QLatin1String("count")).toInt();
        if (count > votes && !item.value(QLatin1String("name")).toString().isEmpty()) {
            genre = item.value(QLatin1String("name")).toString();
            votes = count;
        }
    }
    return genre;
}

bool holdsDisc(const QJsonObject& medium, const QString& discId) {
    if (discId.isEmpty()) return false;
    for (const QJsonValue& disc : medium.value(QLatin1String("discs")).toArray()) {
        if (disc.toObject().value(QLatin1String("id")).toString() == discId) return true;
    }
    return false;
}

int trackCountOf(const QJsonObject& medium) {
    const QJsonValue count = medium.value(QLatin1String("track-count"));
    return count.isDouble() ? count.toInt()
                            : int(medium.value(QLatin1String("tracks")).toArray().size());
}

// The medium this disc is: the one naming its id, else the only one with its number of tracks,
// else the release's only medium. A release of several media none of which can be told apart
// this way gives none.
QJsonObject mediumOf(const QJsonArray& media, const QString& discId, int trackCount) {
    for (const QJsonValue& medium : media) {
        if (holdsDisc(medium.toObject(), discId)) return medium.toObject();
    }
    QJsonObject sameLength;
    int matches = 0;
    for (const QJsonValue& medium : media) {
        if (trackCount > 0 && trackCountOf(medium.toObject()) == trackCount) {
            sameLength = medium.toObject();
            ++matches;
        }
    }
    if (matches == 1) return sameLength;
    if (media.size() == 1) return media.first().toObject();
    return {};
}

Release releaseOf(const QJsonObject& item, const QString& discId, int trackCount) {
    Release release;
    release.id = item.value(QLatin1String("id")).toString();
    release.title = item.value(QLatin1String("title")).toString();
    release.artist = creditOf(item.value(QLatin1String("artist-credit")));
    release.date = item.value(QLatin1String("date")).toString();
    release.country = item.value(QLatin1String("country")).toString();
    release.genre = genreOf(item);
    if (release.genre.isEmpty()) {
        release.genre = genreOf(item.value(QLatin1String("release-group")).toObject());
    }
    const QJsonObject medium =
        mediumOf(item.value(QLatin1String("media")).toArray(), discId, trackCount);
    for (const QJsonValue& value : medium.value(QLatin1String("tracks")).toArray()) {
        const QJsonObject track = value.toObject();
        const QJsonObject recording = track.value(QLatin1String("recording")).toObject();
        QString title = track.value(QLatin1String("title")).toString();
        if (title.isEmpty()) title = recording.value(QLatin1String("title")).toString();
        QString artist = creditOf(track.value(QLatin1String("artist-credit")));
        if (artist.isEmpty()) artist = creditOf(recording.value(QLatin1String("artist-credit")));
        if (artist.isEmpty()) artist = release.artist;
        release.tracks.append(title);
        release.trackArtists.append(artist);
    }
    return release;
}

}  // namespace

std::vector<Release> releasesOfAnswer(const QByteArray& json, const QString& discId,
                                      int trackCount) {
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    QJsonValue releases = root.value(QLatin1String("releases"));
    if (!releases.isArray()) releases = root.value(QLatin1String("release-list"));
    std::vector<Release> found;
    for (const QJsonValue& item : releases.toArray()) {
        if (item.isObject()) found.push_back(releaseOf(item.toObject(), discId, trackCount));
    }
    return found;
}

MusicBrainzLookup::MusicBrainzLookup(QObject* parent)
    : QObject(parent),
      network_(new QNetworkAccessManager(this)),
      timer_(new QTimer(this)),
      deadline_(new QTimer(this)) {
    timer_->setSingleShot(true);
    deadline_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &MusicBrainzLookup::send);
    connect(deadline_, &QTimer::timeout, this, &MusicBrainzLookup::giveUp);
}

MusicBrainzLookup::~MusicBrainzLookup() { abort(); }

QUrl MusicBrainzLookup::serviceAddress() {
    const QString address = qEnvironmentVariable("SONORELO_MUSICBRAINZ");
    return QUrl(address.isEmpty() ? QStringLiteral("https://musicbrainz.org") : address);
}

int MusicBrainzLookup::timeoutMs() {
    bool ok = false;
    const int given = qEnvironmentVariableIntValue("SONORELO_MUSICBRAINZ_ESPERA", &ok);
    return ok && given > 0 ? given : 20000;
}

void MusicBrainzLookup::lookUp(const QString& discId, const QString& toc) {
    abort();
    discId_ = discId;
    toc_ = toc;
    // Even a request whose turn has come goes from the event loop: no signal comes before
    // lookUp returns.
    timer_->start(int(waitForTurn()));
}

void MusicBrainzLookup::abort() {
    timer_->stop();
    deadline_->stop();
    dropReply();
}

bool MusicBrainzLookup::busy() const { return timer_->isActive() || reply_ != nullptr; }

void MusicBrainzLookup::send() {
    QUrl url = serviceAddress();
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/'))) path.chop(1);
    // "-" asks for the releases of the table of contents alone.
    url.setPath(path + QStringLiteral("/ws/2/discid/") +
                (discId_.isEmpty() ? QStringLiteral("-") : discId_));
    QString query = QStringLiteral("inc=artist-credits+recordings+genres&cdstubs=no&fmt=json");
    if (!toc_.isEmpty()) query += QStringLiteral("&toc=") + QString(toc_).replace(' ', '+');
    url.setQuery(query);

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
    request.setRawHeader("Accept", "application/json");
    reply_ = network_->get(request);
    QNetworkReply* reply = reply_;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finish(reply); });
    deadline_->start(timeoutMs());
}

void MusicBrainzLookup::finish(QNetworkReply* reply) {
    reply->deleteLater();
    if (reply != reply_) return;
    reply_ = nullptr;
    deadline_->stop();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 404) {
        emit found({});
        return;
    }
    if (status == 0) {
        emit failed(
            QStringLiteral("Não foi possível falar com o MusicBrainz: %1.").arg(reasonOf(reply)));
        return;
    }
    if (status == 503) {
        emit failed(
            QStringLiteral("O MusicBrainz está recebendo pedidos demais e recusou este; tente de "
                           "novo daqui a pouco."));
        return;
    }
    if (status != 200) {
        emit failed(QStringLiteral("O MusicBrainz respondeu com o erro %1.").arg(status));
        return;
    }
    const QByteArray answer = reply->readAll();
    QJsonParseError parsing;
    const QJsonDocument document = QJsonDocument::fromJson(answer, &parsing);
    if (parsing.error != QJsonParseError::NoError || !document.isObject()) {
        emit failed(QStringLiteral("A resposta do MusicBrainz não pôde ser lida."));
        return;
    }
    emit found(releasesOfAnswer(answer, discId_, tracksOfToc(toc_)));
}

void MusicBrainzLookup::giveUp() {
    dropReply();
    emit failed(QStringLiteral("O MusicBrainz não respondeu a tempo."));
}

void MusicBrainzLookup::dropReply() {
    if (reply_ == nullptr) return;
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    reply->deleteLater();
}

}  // namespace disc
