/*
 * The constructor registers a reply maker for SendMessage with LocalHttpService; each message it
 * receives is recorded, answered at once according to the answer chosen by setAnswer(), and, when
 * taken, followed later by a scheduled driverAnswers() call. driverAnswers() sends the driver's
 * answer through ScriptedDriver, or hands a message without an order id to assistantAnswers().
 */
#include "tools/localservice/ChatReplies.h"

#include "platform/AppSettings.h"
#include "platform/Scheduler.h"
#include "tools/localservice/LocalHttpService.h"
#include "tools/localservice/ScriptedDriver.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace lantu {

namespace {

// A photo of the driver's own: the taxi rank in front of the station.
QByteArray driverPhoto()
{
    // Drawn and JPEG-encoded at quality 80 on each call, so the bytes are built afresh whenever a
    // photo is sent.
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(QColor(0x87, 0xce, 0xeb));
    QPainter painter(&image);
    painter.fillRect(0, 320, 640, 160, QColor(0x55, 0x55, 0x55));
    painter.fillRect(220, 250, 200, 90, QColor(0xf5, 0xc5, 0x18));
    painter.end();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return buffer.data();
}

// Types 0, 1 and 2 appear once each, in that order, each with its own "aid" and title.
QVariantList oneActionOfEachKind()
{
    return { QVariantMap { { "type", 0 }, { "aid", "solved" }, { "title", QStringLiteral("已解决") } },
        QVariantMap { { "type", 1 }, { "aid", "4000000000" }, { "title", QStringLiteral("拨打客服") } },
        QVariantMap { { "type", 2 }, { "aid", "10690000" }, { "title", QStringLiteral("发送短信") } } };
}

} // namespace

ChatReplies::ChatReplies(LocalHttpService& http, ScriptedDriver& driver, QObject* parent)
    : QObject(parent)
    , m_http(http)
    , m_driver(driver)
{
    m_http.setReplyMaker(ServiceCommand::SendMessage, [this](const ReceivedRequest& request) {
        m_messages.append(request);
        // Starts as code 0, which Taken and Held keep; only Closed and OtherCode replace it.
        ScriptedReply reply = ScriptedReply::code(ServiceCommand::SendMessage, 0);
        switch (m_answer) {
        case Answer::Taken: {
            bool ok = false;
            // Read on each message, so a changed setting applies to the next one; a value that is
            // not a number (such as "abc") or is negative (such as "-5") falls back to 2000 ms.
            qint64 delay = AppSettings::value(kDelayKey, QString::number(kDefaultDelayMs)).toLongLong(&ok);
            if (!ok || delay < 0)
                delay = kDefaultDelayMs;
            // The request is captured by value, so its params and files are still there when the
            // timer fires.
            Scheduler::instance()->singleShot(delay, this, [this, request] { driverAnswers(request); });
            break;
        }
        case Answer::Closed:
            reply = ScriptedReply::code(ServiceCommand::SendMessage, kClosedCode, QStringLiteral("对话已关闭"));
            break;
        case Answer::OtherCode:
            reply = ScriptedReply::code(ServiceCommand::SendMessage, m_otherCode, QStringLiteral("发送失败"));
            break;
        case Answer::Held:
            reply.hold = true;
            break;
        }
        return reply;
    });
}

void ChatReplies::setAnswer(Answer answer, qint64 otherCode)
{
    // Only messages received after this call are affected; driver answers already scheduled still
    // run.
    m_answer = answer;
    m_otherCode = otherCode;
}

void ChatReplies::driverAnswers(const ReceivedRequest& request)
{
    const QString orderId = request.params.value(QStringLiteral("oid")).toString();
    // A missing or empty "oid" marks the assistant's conversation.
    if (orderId.isEmpty()) {
        assistantAnswers();
        return;
    }
    const int type = request.params.value(QStringLiteral("type")).toInt();
    // A type 2 message without a file gets the text answer instead.
    if (type == 2 && !request.files.isEmpty())
        m_driver.sendVoice(orderId, request.files.first().data, request.params.value(QStringLiteral("length")).toInt());
    else
        m_driver.say(orderId, QStringLiteral("好的，收到"));
    // The flag belongs to this object, so only one photo is sent per ChatReplies, after the first
    // driver answer of any order.
    if (!m_photoSent) {
        m_photoSent = true;
        m_driver.sendPicture(orderId, driverPhoto());
    }
}

void ChatReplies::assistantAnswers()
{
    // The empty order id matches the empty "oid" that led here.
    m_driver.say(QString(), QStringLiteral("您好，客服已收到您的消息"));
    m_driver.sendSystemMessage(QString(), QStringLiteral("请问您的问题解决了吗？"), oneActionOfEachKind());
}

} // namespace lantu
