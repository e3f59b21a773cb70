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

// The longest text taken from an answer: more than any field of the collection holds, little
// enough that no list chokes on it.
constexpr int kLongestText = 200;

// A character that would steer the display rather than be read: the C0 and C1 controls, the
// line and paragraph separators, and the marks that turn the direction of the text around.
bool isControl(QChar c) {
    const char16_t u = c.unicode();
    return c.category() == QChar::Other_Control || u == 0x2028 || u == 0x2029 ||
           (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

// An answer whose parts have the wrong types: what is wrong, in words for the user.
struct WrongShape {
    QString what;
};

// A text of the answer as it may be shown: control characters dropped (a line break or a tab
// becomes a space), runs of spaces made one, cut to kLongestText characters. A value that is
// present but no text is a wrong shape; a missing one is empty.
QString textOf(const QJsonObject& owner, const char* key, const char* what) {
    const QJsonValue value = owner.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) return {};
    if (!value.isString())
        throw WrongShape{QStringLiteral("%1 não é um texto").arg(QString::fromUtf8(what))};
    QString text;
    for (const QChar c : value.toString()) {
        if (isControl(c)) {
            if (c.isSpace()) text += QLatin1Char(' ');
            continue;
        }
        text += c;
        if (text.size() > 2 * kLongestText) break;
    }
    text = text.simplified();
    qsizetype end = 0;
    for (int count = 0; end < text.size() && count < kLongestText; ++count)
        end += text[end].isHighSurrogate() && end + 1 < text.size() ? 2 : 1;
    return text.left(end).trimmed();
}

QJsonArray arrayOf(const QJsonObject& owner, const char* key, const char* what) {
    const QJsonValue value = owner.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) return {};
    if (!value.isArray())
        throw WrongShape{QStringLiteral("%1 não é uma lista").arg(QString::fromUtf8(what))};
    return value.toArray();
}

QJsonObject objectOf(const QJsonValue& value, const char* what) {
    if (!value.isObject())
        throw WrongShape{QStringLiteral("%1 não é um objeto").arg(QString::fromUtf8(what))};
    return value.toObject();
}

QJsonObject optionalObject(const QJsonObject& owner, const char* key, const char* what) {
    const QJsonValue value = owner.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) return {};
    return objectOf(value, what);
}

// An artist credit as the service writes it on a cover: each name followed by its join phrase
// ("Tom Jobim", " & ", "Elis Regina").
QString creditOf(const QJsonObject& owner) {
    QString names;
    for (const QJsonValue& part : arrayOf(owner, "artist-credit", "um crédito de artista")) {
        const QJsonObject name = objectOf(part, "um nome de artista");
        QString shown = textOf(name, "name", "um nome de artista");
        if (shown.isEmpty()) {
            shown =
                textOf(optionalObject(name, "artist", "um artista"), "name", "um nome de artista");
        }
        // A join phrase keeps its spaces (" & "); only its control characters go.
        const QJsonValue join = name.value(QLatin1String("joinphrase"));
        if (!join.isUndefined() && !join.isNull() && !join.isString())
            throw WrongShape{QStringLiteral("a ligação entre artistas não é um texto")};
        QString phrase;
        for (const QChar c : join.toString().left(kLongestText))
            if (!isControl(c) || c.isSpace()) phrase += isControl(c) ? QChar(u' ') : c;
        names += shown + phrase;
    }
    return names.simplified().left(kLongestText);
}

// The genre with the most votes, the first of those tied.
QString genreOf(const QJsonObject& owner) {
    QString genre;
    double votes = -1;
    for (const QJsonValue& value : arrayOf(owner, "genres", "a lista de gêneros")) {
        const QJsonObject item = objectOf(value, "um gênero");
        const QJsonValue count = item.value(QLatin1String("count"));
        if (!count.isUndefined() && !count.isDouble())
            throw WrongShape{QStringLiteral("os votos de um gênero não são um número")};
        const QString name = textOf(item, "name", "o nome de um gênero");
        if (count.toDouble() > votes && !name.isEmpty()) {
            genre = name;
            votes = count.toDouble();
        }
    }
    return genre;
}

bool holdsDisc(const QJsonObject& medium, const QString& discId) {
    if (discId.isEmpty()) return false;
    for (const QJsonValue& disc : arrayOf(medium, "discs", "a lista de discos")) {
        if (textOf(objectOf(disc, "um disco"), "id", "a identificação de um disco") == discId)
            return true;
    }
    return false;
}

int trackCountOf(const QJsonObject& medium) {
    const QJsonValue count = medium.value(QLatin1String("track-count"));
    if (count.isDouble()) return count.toInt();
    if (!count.isUndefined() && !count.isNull())
        throw WrongShape{QStringLiteral("o número de faixas não é um número")};
    return int(arrayOf(medium, "tracks", "a lista de faixas").size());
}

// The medium this disc is: the one naming its id, else the only one with its number of tracks,
// else the release's only medium. A release of several media none of which can be told apart
// this way gives none.
QJsonObject mediumOf(const QJsonArray& media, const QString& discId, int trackCount) {
    for (const QJsonValue& medium : media) {
        if (holdsDisc(objectOf(medium, "um disco do lançamento"), discId)) return medium.toObject();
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
    release.id = textOf(item, "id", "a identificação de um lançamento");
    release.title = textOf(item, "title", "o título de um lançamento");
    release.artist = creditOf(item);
    release.date = textOf(item, "date", "a data de um lançamento");
    release.country = textOf(item, "country", "o país de um lançamento");
    release.genre = genreOf(item);
    if (release.genre.isEmpty()) {
        release.genre = genreOf(optionalObject(item, "release-group", "o grupo do lançamento"));
    }
    const QJsonObject medium =
        mediumOf(arrayOf(item, "media", "a lista de discos do lançamento"), discId, trackCount);
    for (const QJsonValue& value : arrayOf(medium, "tracks", "a lista de faixas")) {
        const QJsonObject track = objectOf(value, "uma faixa");
        const QJsonObject recording = optionalObject(track, "recording", "a gravação de uma faixa");
        QString title = textOf(track, "title", "o título de uma faixa");
        if (title.isEmpty()) title = textOf(recording, "title", "o título de uma gravação");
        QString artist = creditOf(track);
        if (artist.isEmpty()) artist = creditOf(recording);
        if (artist.isEmpty()) artist = release.artist;
        release.tracks.append(title);
        release.trackArtists.append(artist);
    }
    // A release with neither title nor tracks would be proposed as an empty CD.
    if (release.title.isEmpty() && release.tracks.isEmpty())
        throw WrongShape{QStringLiteral("um lançamento não tem título nem faixas")};
    return release;
}

}  // namespace

Answer readAnswer(const QByteArray& json, const QString& discId, int trackCount) {
    Answer answer;
    QJsonParseError parsing;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parsing);
    if (parsing.error != QJsonParseError::NoError || !document.isObject()) {
        answer.problem = QStringLiteral("A resposta do MusicBrainz não pôde ser lida.");
        return answer;
    }
    try {
        const QJsonObject root = document.object();
        const char* key = root.contains(QLatin1String("releases")) ? "releases" : "release-list";
        if (!root.contains(QLatin1String(key)))
            throw WrongShape{QStringLiteral("não traz a lista de lançamentos")};
        const QJsonValue list = root.value(QLatin1String(key));
        if (!list.isArray())
            throw WrongShape{QStringLiteral("a lista de lançamentos não é uma lista")};
        for (const QJsonValue& item : list.toArray())
            answer.releases.push_back(
                releaseOf(objectOf(item, "um lançamento"), discId, trackCount));
    } catch (const WrongShape& wrong) {
        answer.releases.clear();
        answer.problem = QStringLiteral(
                             "A resposta do MusicBrainz não tem a forma esperada (%1); nada foi "
                             "proposto.")
                             .arg(wrong.what);
    }
    return answer;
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
    next_ = firstAddress();
    visited_.clear();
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

QUrl MusicBrainzLookup::firstAddress() const {
    QUrl url = serviceAddress();
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/'))) path.chop(1);
    // "-" asks for the releases of the table of contents alone.
    url.setPath(path + QStringLiteral("/ws/2/discid/") +
                (discId_.isEmpty() ? QStringLiteral("-") : discId_));
    QString query = QStringLiteral("inc=artist-credits+recordings+genres&cdstubs=no&fmt=json");
    if (!toc_.isEmpty()) query += QStringLiteral("&toc=") + QString(toc_).replace(' ', '+');
    url.setQuery(query);
    return url;
}

void MusicBrainzLookup::send() {
    visited_.append(next_);
    QNetworkRequest request(next_);
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
    request.setRawHeader("Accept", "application/json");
    // Redirects are followed here, each one a request that waits for its turn like any other.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    reply_ = network_->get(request);
    QNetworkReply* reply = reply_;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finish(reply); });
    deadline_->start(timeoutMs());
}

// Sends the request again to the address a redirect gives, in its turn; or says why not.
void MusicBrainzLookup::redirect(const QNetworkReply* reply) {
    const QUrl target = reply->url().resolved(
        reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl());
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (target.isEmpty() || !reply->hasRawHeader("Location")) {
        emit failed(
            QStringLiteral("O MusicBrainz respondeu com o redirecionamento %1 sem dizer para onde.")
                .arg(status));
        return;
    }
    if (visited_.contains(target)) {
        emit failed(
            QStringLiteral("O MusicBrainz redirecionou o pedido em círculo, de volta a "
                           "um endereço já pedido; tente de novo mais tarde."));
        return;
    }
    if (visited_.size() > kMostRedirects) {
        emit failed(QStringLiteral("O MusicBrainz redirecionou o pedido mais de %1 vezes; tente "
                                   "de novo mais tarde.")
                        .arg(kMostRedirects));
        return;
    }
    // Never from a secure address to one that is not, nor to anything but the web.
    const QString scheme = target.scheme().toLower();
    const bool secureBefore =
        reply->url().scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    if ((scheme != QLatin1String("https") && scheme != QLatin1String("http")) ||
        (secureBefore && scheme != QLatin1String("https"))) {
        emit failed(QStringLiteral("O MusicBrainz redirecionou o pedido para um endereço "
                                   "inseguro (%1), que não foi seguido.")
                        .arg(target.toDisplayString(QUrl::RemoveUserInfo)));
        return;
    }
    next_ = target;
    timer_->start(int(waitForTurn()));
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
    if (status >= 300 && status < 400 && status != 304) {
        redirect(reply);
        return;
    }
    if (status == 0) {
        emit failed(
            QStringLiteral("Não foi possível falar com o MusicBrainz: %1.").arg(reasonOf(reply)));
        return;
    }
    if (status == 429 || status == 503) {
        emit failed(
            QStringLiteral("O MusicBrainz não atendeu agora: o serviço pediu para esperar; tente "
                           "de novo em alguns minutos."));
        return;
    }
    if (status != 200) {
        emit failed(QStringLiteral("O MusicBrainz respondeu com o erro %1.").arg(status));
        return;
    }
    const Answer answer = readAnswer(reply->readAll(), discId_, tracksOfToc(toc_));
    if (!answer.problem.isEmpty()) {
        emit failed(answer.problem);
        return;
    }
    emit found(answer.releases);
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
