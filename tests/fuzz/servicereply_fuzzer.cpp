// Feeds arbitrary bytes, as the body of the service's answer to an HTTP command, through the service
// request's own reply handling (behind a network access manager that answers at once with the body, an
// HTTP status and a transport error chosen by the input), then through the service client's rule for
// reply codes and the error classification every handler uses. Checks that every request has exactly one
// outcome; that an error's domain, code and commands agree with what went wrong; and that the readers of
// the replies' results (the wallet sign-in's results, the ad counters, the share word) take whatever came.
#include "app/ReplyFailureRule.h"
#include "app/ShareWord.h"
#include "app/WalletSignInResult.h"
#include "foundation/AdvItem.h"
#include "foundation/net/CnAPIRequest.h"
#include "foundation/net/ServiceError.h"
#include "platform/ManualScheduler.h"
#include "platform/Scheduler.h"
#include "tests/fuzz/FuzzCheck.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <cstdint>
#include <cstring>
#include <fuzzer/FuzzedDataProvider.h>

using namespace lantu;

namespace {

struct Answer
{
    QByteArray body;
    int status = 200; // 0: no status arrived
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
};

// A reply that has everything at once and finishes on the next turn of the event loop, as a real one would.
class CannedReply final : public QNetworkReply
{
public:
    CannedReply(const QNetworkRequest& request, const Answer& answer, QObject* parent)
        : QNetworkReply(parent)
        , m_body(answer.body)
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(QNetworkAccessManager::PostOperation);
        if (answer.status != 0)
            setAttribute(QNetworkRequest::HttpStatusCodeAttribute, answer.status);
        if (answer.error != QNetworkReply::NoError)
            setError(answer.error, QStringLiteral("canned failure"));
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        QMetaObject::invokeMethod(
            this,
            [this] {
                setFinished(true);
                Q_EMIT finished();
            },
            Qt::QueuedConnection);
    }

    void abort() override { }
    qint64 bytesAvailable() const override { return m_body.size() - m_offset + QIODevice::bytesAvailable(); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 count = qMin(maxSize, qint64(m_body.size()) - m_offset);
        if (count <= 0)
            return m_offset >= m_body.size() ? -1 : 0;
        std::memcpy(data, m_body.constData() + m_offset, size_t(count));
        m_offset += count;
        return count;
    }

private:
    QByteArray m_body;
    qint64 m_offset = 0;
};

class CannedNetwork final : public QNetworkAccessManager
{
public:
    Answer answer;

protected:
    QNetworkReply* createRequest(Operation, const QNetworkRequest& request, QIODevice*) override
    {
        return new CannedReply(request, answer, this);
    }
};

class Outcome final : public QObject, public CnAPIRequestDelegate
{
public:
    int outcomes = 0;
    std::optional<QVariantMap> reply;
    Error error;

    void cnAPIRequestDidSuccess(CnAPIRequest*, const QVariantMap& r) override
    {
        ++outcomes;
        reply = r;
    }
    void cnAPIRequestDidFail(CnAPIRequest*, const Error& e) override
    {
        ++outcomes;
        error = e;
    }
};

constexpr ServiceCommand kCommands[] = { ServiceCommand::Login, ServiceCommand::VerifyAliQuickLogin,
    ServiceCommand::AliWalletCallbackLogin, ServiceCommand::GetOrderInfo, ServiceCommand::PublishOrder,
    ServiceCommand::ClientConfig, ServiceCommand::GetAdHome, ServiceCommand::UploadAdFeedback,
    ServiceCommand::GetCityConfig, ServiceCommand::SendMessage };

constexpr QNetworkReply::NetworkError kErrors[] = { QNetworkReply::NoError, QNetworkReply::ConnectionRefusedError,
    QNetworkReply::RemoteHostClosedError, QNetworkReply::TimeoutError, QNetworkReply::OperationCanceledError,
    QNetworkReply::ContentNotFoundError, QNetworkReply::ProtocolFailure, QNetworkReply::InternalServerError };

constexpr int kStatuses[] = { 200, 0, 204, 301, 400, 401, 404, 500, 502, 503 };

Answer answerFrom(FuzzedDataProvider& input)
{
    Answer answer;
    // Mostly a plain success, so the body gets read.
    if (input.ConsumeIntegralInRange(0, 7) == 0) {
        answer.status = input.PickValueInArray(kStatuses);
        answer.error = input.PickValueInArray(kErrors);
    }
    const std::string body = input.ConsumeRemainingBytesAsString();
    answer.body = QByteArray(body.data(), qsizetype(body.size()));
    return answer;
}

// What the service client does with a reply code other than 0.
std::optional<Error> codeFailure(const QVariantMap& reply)
{
    if (reply.value(QStringLiteral("code")).toLongLong() == 0)
        return std::nullopt;
    return ServiceError::apiError(reply);
}

void checkError(const Error& error, ServiceCommand asked, bool fromReply)
{
    const ServiceError::Kind kind = ServiceError::kind(error);
    const ReplyFailureRule::Handling handling = ReplyFailureRule::handlingOf(error);
    if (!fromReply) {
        check(error.domain != ServiceError::kApiDomain);
        check(ServiceError::replyCommand(error) == ServiceCommand {});
        check(ServiceError::failedCommand(error) == asked);
        check(handling != ReplyFailureRule::Handling::RejectedSession);
        if (error.domain == ServiceError::kTransportDomain || error.domain == ServiceError::kBadReplyDomain)
            check(kind == ServiceError::Kind::NetworkTrouble);
        return;
    }
    check(error.domain == ServiceError::kApiDomain && error.code != 0);
    check(ServiceError::replyCommand(error) == commandOf(error.userInfo));
    if (kind == ServiceError::Kind::RejectedSession)
        check(handling == ReplyFailureRule::Handling::RejectedSession);
}

void readResult(const QVariantMap& reply)
{
    const QVariantMap result = reply.value(QStringLiteral("result")).toMap();
    WalletSignInResult::verificationFor(reply);
    WalletSignInResult::responseFor(result, QStringLiteral("1001"), QStringLiteral("13800138000"));
    WalletSignInResult::switchFor(result);
    ShareWord::of(result);
    for (const QVariant& ad : reply.value(QStringLiteral("result")).toList()) {
        const AdvItem item = AdvItem::dictionaryToAdvItem(ad.toMap());
        check(AdvItem::dictionaryToAdvItem(AdvItem::advItemToDictionary(item)).advId == item.advId);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    static ManualScheduler scheduler;
    Scheduler::setInstance(&scheduler);
    QLoggingCategory::setFilterRules(QStringLiteral("*.info=false\n*.debug=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CannedNetwork network;
    FuzzedDataProvider input(data, size);
    const ServiceCommand asked = input.PickValueInArray(kCommands);
    network.answer = answerFrom(input);

    Outcome outcome;
    CnAPIRequest* request
        = CnAPIRequest::requestWithURL(QUrl(QStringLiteral("http://127.0.0.1:9/taxi/p/js.do")), &network);
    request->setRequestCmd(asked);
    request->appendPostData(R"({"cmd":0})");
    request->setCnAPIDelegate(&outcome);
    request->start();
    for (int turn = 0; turn < 4 && outcome.outcomes == 0; ++turn)
        QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    check(outcome.outcomes == 1);

    if (!outcome.reply) {
        checkError(outcome.error, asked, false);
        const Answer& answer = network.answer;
        if (answer.status == 200 && answer.error == QNetworkReply::NoError)
            check(outcome.error.domain == ServiceError::kBadReplyDomain);
        return 0;
    }
    check(network.answer.error == QNetworkReply::NoError);
    if (const std::optional<Error> failure = codeFailure(*outcome.reply))
        checkError(*failure, asked, true);
    else
        readResult(*outcome.reply);
    return 0;
}
