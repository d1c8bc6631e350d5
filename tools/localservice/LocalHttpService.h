#pragma once

#include "foundation/net/ServiceCommand.h"
#include "tools/localservice/AccountService.h"
#include "tools/localservice/ConversationExtrasService.h"
#include "tools/localservice/HistoryService.h"
#include "tools/localservice/HomeDataService.h"
#include "tools/localservice/MapSearchService.h"
#include "tools/localservice/PassengerMenuService.h"
#include "tools/localservice/PromotionService.h"
#include "tools/localservice/PublishingService.h"
#include "tools/localservice/QuickPlacesService.h"
#include "tools/localservice/ReceivedRequest.h"
#include "tools/localservice/ScriptedReply.h"
#include "tools/localservice/SignInService.h"
#include "tools/localservice/TokenCheck.h"
#include "tools/localservice/WaitingService.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>

class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponder;
class QTcpSocket;

namespace lantu {

class TileRenderer;

// The HTTP side of the local test service, on 127.0.0.1 only. It speaks the service's API:
//   POST /taxi/p/js.do, /taxi/a/js.do   JSON commands; the signature is checked over the exact body
//   POST /taxi/p/form.do                form commands (URL-encoded or multipart); signed over the form text
//   GET  /taxi/f/js.do?fileId=&type=    files put in with addFile()
//   GET  /v3/geocode/regeo              reverse geocoding from the city data (CityData), checked against the
//                                       configured key
//   GET  /place/v1/...                  the map search service (MapSearchService), from the same data
//   GET  /tiles/{z}/{x}/{y}.png?scale=  map tiles drawn from the same data (TileRenderer)
//   GET  any path ending in ".htm"      a web page: the one set with setPage(), else a plain page named
//                                       after the path ("/yszc.htm" is the service agreement)
//   GET  /wallet/...                    the wallet's web sign-in pages (SignInService)
// A request whose signature does not check gets status 403. When a session is set, a signed-in request
// with another token or index gets the reply code -3. Every command gets its scripted reply, or
// the one its reply maker makes from the request, the answer of the sign-in commands (SignInService) or of
// the token check (TokenCheck, steered to each of its outcomes), or {"cmd": N, "code": 0, "msg": "",
// "result": {}}; a successful sign-in or token check becomes the session. Everything that arrives is
// recorded for tests.
// The home screen's commands (taxis, ticker texts, client configuration, advertisements) are answered by
// HomeDataService after the sign-in commands and before that last default.
// The promotion commands (conversation advertisements, invitations) are answered by PromotionService just
// before HomeDataService; its advertisement icon is served at PromotionService::kIconPath.
// The publishing screen's commands get the answers of PublishingService after anything scripted for them;
// its refusal, when set, comes first.
// Tests link it and steer it; the localservice program runs it beside the app.
class LocalHttpService final : public QObject
{
    Q_OBJECT

public:
    explicit LocalHttpService(QObject* parent = nullptr);
    ~LocalHttpService() override;
    Q_DISABLE_COPY_MOVE(LocalHttpService)

    // Listens on 127.0.0.1; port 0 takes a free one. Returns the port, or 0 when it cannot listen.
    quint16 listen(quint16 port = 0);
    quint16 port() const { return m_port; }

    // Makes the reply of each request of the command from what it asks (a signed, valid request only).
    using ReplyMaker = std::function<ScriptedReply(const ReceivedRequest& request)>;

    void setReply(ServiceCommand cmd, const ScriptedReply& reply);
    // The command's service part answers it again instead of the reply set for it.
    void clearReply(ServiceCommand cmd);
    // Takes precedence over a reply set for the command; nothing removes it.
    void setReplyMaker(ServiceCommand cmd, ReplyMaker maker);
    void clearReplies();
    // Answers every reverse-geocoding, map search or tile request with the reply instead of one drawn from
    // the city data, until set to nothing again; a held or delayed reply, or a failure, stands in for a
    // service that does not answer or fails.
    void setRegeoReply(const std::optional<ScriptedReply>& reply);
    void setMapSearchReply(const std::optional<ScriptedReply>& reply);
    void setTileReply(const std::optional<ScriptedReply>& reply);
    void setSession(const QString& token, int idx);
    void clearSession();
    void addFile(const QString& fileId, int type, const QByteArray& data, const QByteArray& contentType);
    // What GET of the path (such as "/taxi/web/p/level.htm") answers from now on.
    void setPage(const QString& path, const ScriptedReply& reply);
    // An HTML page with the title, its body text and links (address, text) in that order.
    static ScriptedReply htmlPage(
        const QString& title, const QString& text, const QList<QPair<QString, QString>>& links = {});

    SignInService& signIn() { return m_signIn; }
    TokenCheck& tokenCheck() { return m_tokenCheck; }
    // The older sign-in and the update check (AccountService), answered before SignInService.
    AccountService& account() { return m_account; }
    PassengerMenuService& menus() { return m_menus; }
    PromotionService& promotion() { return m_promotion; }
    PublishingService& publishing() { return m_publishing; }
    // Deleting, rating and cancelling orders from the history (HistoryService), before PublishingService.
    HistoryService& history() { return m_history; }
    // The waiting screen's commands (tip, cancel, nearby drivers), answered after anything scripted for them.
    WaitingService& waiting() { return m_waiting; }
    ConversationExtrasService& conversationExtras() { return m_extras; }

    QList<ReceivedRequest> received() const { return m_received; }
    // The requests of one command, in the order they arrived.
    QList<ReceivedRequest> receivedCommand(ServiceCommand cmd) const;
    void clearReceived() { m_received.clear(); }
    int heldCount() const { return static_cast<int>(m_held.size()); }
    // The requests received whose replies wait, held or delayed on the clock, as scripted.
    QList<ReceivedRequest> deferred() const;
    // Answers every held request with its scripted reply.
    void releaseHeld();
    // Answers every request of the file path ("/taxi/f/js.do") with the reply instead of the files put in,
    // until set to nothing again: a missing file, an empty body, a delay or a held answer.
    void setFileReply(const std::optional<ScriptedReply>& reply);

Q_SIGNALS:
    void requestReceived(ServiceCommand cmd);

private:
    struct Held
    {
        std::unique_ptr<QHttpServerResponder> responder;
        QPointer<QTcpSocket> socket;
        ScriptedReply reply;
        ReceivedRequest request;
    };

    void handle(const QHttpServerRequest& request, QHttpServerResponder&& responder);
    ReceivedRequest record(const QHttpServerRequest& request) const;
    void readCommand(ReceivedRequest& received) const;
    ScriptedReply replyFor(const ReceivedRequest& received);
    ScriptedReply apiReply(const ReceivedRequest& received);
    // The answer of the service part that takes the command, steered or not.
    ScriptedReply commandReply(const ReceivedRequest& received);
    ScriptedReply downloadReply(const ReceivedRequest& received) const;
    ScriptedReply regeoReply(const ReceivedRequest& received) const;
    ScriptedReply mapSearchReply(const ReceivedRequest& received) const;
    ScriptedReply tileReply(const ReceivedRequest& received);
    ScriptedReply pageReply(const ReceivedRequest& received);
    void answer(QHttpServerResponder& responder, const QPointer<QTcpSocket>& socket, const ScriptedReply& reply,
        quint64 arrival);

    std::unique_ptr<QHttpServer> m_server;
    quint16 m_port = 0;
    QHash<ServiceCommand, ScriptedReply> m_replies;
    QHash<ServiceCommand, ReplyMaker> m_replyMakers;
    std::optional<ScriptedReply> m_regeoReply;
    std::optional<ScriptedReply> m_mapSearchReply;
    std::optional<ScriptedReply> m_tileReply;
    std::optional<ScriptedReply> m_fileReply;
    MapSearchService m_mapSearch;
    SignInService m_signIn;
    TokenCheck m_tokenCheck;
    AccountService m_account;
    HomeDataService m_home;
    PassengerMenuService m_menus;
    PromotionService m_promotion;
    PublishingService m_publishing;
    QuickPlacesService m_quickPlaces;
    HistoryService m_history;
    WaitingService m_waiting;
    ConversationExtrasService m_extras;
    std::unique_ptr<TileRenderer> m_tiles;
    std::optional<QPair<QString, int>> m_session;
    QHash<QString, QPair<QByteArray, QByteArray>> m_files;
    QHash<QString, ScriptedReply> m_pages;
    QList<ReceivedRequest> m_received;
    std::list<Held> m_held;
    // The requests whose delayed replies are still to go, by arrival.
    std::map<quint64, ReceivedRequest> m_delayed;
    quint64 m_sequence = 0;
};

} // namespace lantu
