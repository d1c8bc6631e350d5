/*
 * Records each call into the messenger kit, and answers a timeline send with a failure posted
 * through the scheduler, so the receiver hears it only after sendPictureToTimeline has returned
 * true. registerApp stores the identifier that both handleOpenURLDelegate and
 * sendPictureToTimeline check; the shared instance lives in a slot of the device tier.
 */
#include "platform/MessengerClient.h"

#include "platform/DelegatePointer.h"
#include "platform/InstanceSlot.h"
#include "platform/Scheduler.h"

#include <QCoreApplication>

namespace lantu {

namespace {

InstanceSlot<MessengerClient>& slot()
{
    // A function-local static, built on first use and shared by instance() and setInstance().
    static InstanceSlot<MessengerClient> instance(SharedServices::Tier::Device);
    return instance;
}

} // namespace

void MessengerClient::registerApp(const QString& appId)
{
    m_appId = appId;
    record(appId.isEmpty() ? QStringLiteral("registerApp (empty)") : QStringLiteral("registerApp"));
}

bool MessengerClient::handleOpenURLDelegate(const QUrl& url, MessengerClientDelegate* delegate)
{
    Q_UNUSED(delegate)
    record(QStringLiteral("handleOpenURL"));
    // Only the scheme is compared, ignoring case; before registerApp has stored an identifier, no
    // URL is taken.
    return !m_appId.isEmpty() && url.scheme().compare(m_appId, Qt::CaseInsensitive) == 0;
}

bool MessengerClient::sendPictureToTimeline(
    const QByteArray& thumbnail, const QByteArray& jpeg, MessengerClientDelegate* receiver)
{
    record(QStringLiteral("sendPictureToTimeline %1 %2").arg(thumbnail.size()).arg(jpeg.size()));
    if (m_appId.isEmpty())
        return false;
    // No messenger runs here: the send fails as the messenger answers when it cannot deliver.
    DelegatePointer<MessengerClientDelegate> answerTo(receiver);
    // A zero delay with the application as owner runs the answer on a later scheduler turn, never
    // inside this call.
    Scheduler::instance()->singleShot(0, QCoreApplication::instance(), [answerTo] {
        if (MessengerClientDelegate* delegate = answerTo.get())
            delegate->messengerResponseReceived(
                { .kind = MessengerResponse::Kind::SendMessage, .errorCode = kSentFailedCode });
    });
    return true;
}

MessengerClient* MessengerClient::instance()
{
    return slot().get();
}

void MessengerClient::setInstance(MessengerClient* kit)
{
    slot().set(kit);
}

} // namespace lantu
