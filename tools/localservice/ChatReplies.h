#pragma once

#include "tools/localservice/ReceivedRequest.h"

#include <QObject>

namespace lantu {

class LocalHttpService;
class ScriptedDriver;

// The local test service's side of the conversation: it keeps every chat message the passenger sends
// (ServiceCommand::SendMessage, with its file), answers it as steered (taken, refused with 3015 or another
// code, or held), and has the driver answer a taken message after a delay (a setting, 2 s by default): a
// text with a text, a clip with the same clip, and the first message of the run also with a photo. In the
// assistant's conversation the assistant answers with a text and a system message holding one action of
// each kind. Owned by the test or the service's main(), beside the driver; main thread.
class ChatReplies final : public QObject
{
    Q_OBJECT
public:
    enum class Answer { Taken, Closed, OtherCode, Held };

    static inline const QString kDelayKey = QStringLiteral("localservice/chatreplydelayms");
    static constexpr qint64 kDefaultDelayMs = 2000;
    static constexpr qint64 kClosedCode = 3015;

    ChatReplies(LocalHttpService& http, ScriptedDriver& driver, QObject* parent = nullptr);
    Q_DISABLE_COPY_MOVE(ChatReplies)

    // How the following messages are answered; otherCode is the code of OtherCode.
    void setAnswer(Answer answer, qint64 otherCode = 1);
    // Every message received so far, in order.
    const QList<ReceivedRequest>& messages() const { return m_messages; }

private:
    void driverAnswers(const ReceivedRequest& request);
    void assistantAnswers();

    LocalHttpService& m_http;
    ScriptedDriver& m_driver;
    QList<ReceivedRequest> m_messages;
    Answer m_answer = Answer::Taken;
    qint64 m_otherCode = 1;
    bool m_photoSent = false;
};

} // namespace lantu
