#pragma once

#include "tools/localservice/ReceivedRequest.h"
#include "tools/localservice/ScriptedReply.h"

#include <QObject>

#include <optional>

namespace lantu {

// The local test service's answers to the promotion commands:
//   50318  the conversation's two advertisements: one with a subtitle, an icon served by this service
//          ("/taxi/web/ad/icon_301.png") and a page of its own, shown 5 seconds; one bare, shown 3 seconds
//   50320  the invitation of contacts: code 0; only the count of the invited numbers is reported
//          (invitationSent), never the numbers themselves
// Tests steer failures with LocalHttpService::setReply. Kept by LocalHttpService; main thread only.
class PromotionService final : public QObject
{
    Q_OBJECT
public:
    static inline const QString kIconPath = QStringLiteral("/taxi/web/ad/icon_301.png");

    explicit PromotionService(QObject* parent = nullptr);

    // The port the advertisements' addresses name.
    void setPort(quint16 port) { m_port = port; }
    std::optional<ScriptedReply> reply(const ReceivedRequest& request);
    // The advertisement icon's picture (PNG).
    static QByteArray iconBytes();

Q_SIGNALS:
    void invitationSent(int numbers);

private:
    ScriptedReply conversationAdverts(const ReceivedRequest& request) const;

    quint16 m_port = 0;
};

} // namespace lantu
