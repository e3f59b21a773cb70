#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// Looks a disc id up on MusicBrainz's web service (its JSON answer to /ws/2/discid/<id>), as
// the service asks of its clients: a user agent naming the program and a way to reach its
// makers, and no more than one request a second from this process, a redirect's included; at
// most kMostRedirects redirects are followed. Every text of an answer comes without control
// characters and cut to a length a list can show.
namespace disc {

struct Release {
    QString id;      // the release's MusicBrainz id
    QString artist;  // the release's artist credit, as one name
    QString title;
    QString date;        // as the service gives it (AAAA, AAAA-MM or AAAA-MM-DD), may be empty
    QString country;     // may be empty
    QString genre;       // the release's most voted genre, when the answer carries one
    QStringList tracks;  // the titles of the medium holding this disc, in order
    QStringList trackArtists;  // the artist credit of each of those tracks
};

inline constexpr int kMostRedirects = 5;

class MusicBrainzLookup : public QObject {
    Q_OBJECT
  public:
    explicit MusicBrainzLookup(QObject* parent = nullptr);
    ~MusicBrainzLookup() override;

    // https://musicbrainz.org unless the environment variable SONORELO_MUSICBRAINZ gives another
    // address (for tests: a server on 127.0.0.1).
    static QUrl serviceAddress();
    // How long an answer may take before the lookup gives up: 20 s unless
    // SONORELO_MUSICBRAINZ_ESPERA gives milliseconds.
    static int timeoutMs();

    // Starts the lookup; `found` or `failed` follows, once, from the event loop. `toc` is sent
    // along so that the service can also offer releases whose disc id it does not know yet.
    void lookUp(const QString& discId, const QString& toc);
    // Drops a lookup under way: neither signal follows.
    void abort();
    bool busy() const;

  signals:
    void found(const std::vector<disc::Release>& releases);  // may be empty: no match
    // No network, an error answer, a redirect loop, an answer of the wrong shape, a timeout.
    void failed(const QString& sentence);

  private:
    QUrl firstAddress() const;
    void send();
    void redirect(const QNetworkReply* reply);
    void finish(QNetworkReply* reply);
    void giveUp();
    void dropReply();

    QNetworkAccessManager* network_;
    QTimer* timer_;     // waits for this process's turn to send
    QTimer* deadline_;  // gives up on an answer that takes too long
    QNetworkReply* reply_ = nullptr;
    QString discId_;
    QString toc_;
    QUrl next_;            // the address the next request goes to
    QList<QUrl> visited_;  // those this lookup asked already, the first one included
};

// What a discid answer says: its releases, each with its tracks of the medium holding `discId`
// (a release the service offers for the table of contents alone has no medium naming that id,
// and gives the tracks of its medium with `trackCount` tracks, or of its only medium); or, for an
// answer that is no JSON or whose parts have the wrong types, no release and one Portuguese
// sentence saying so. Public for the tests; throws nothing.
struct Answer {
    std::vector<Release> releases;
    QString problem;
};
Answer readAnswer(const QByteArray& json, const QString& discId, int trackCount = 0);

}  // namespace disc
