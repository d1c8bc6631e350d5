#pragma once

#include "app/CnMsgSendCenter.h"
#include "app/StoreOperations.h"
#include "app/store/ChatMessage.h"
#include "app/store/HistroyList.h"
#include "platform/views/Window.h"
#include "trip/ChatMainViewController.h"

#include <QString>

#include <memory>

namespace lantu {

class TestEnvironment;

// A window with a navigation whose first screen is a plain one, a store in the test's folder and a
// chat-message sender, both owned by the window so that a gallery picture keeps them; conversations are
// opened by pushing them over the first screen. Unless asked, the passenger has seen the acceptance hint.
class ConversationStage final
{
public:
    explicit ConversationStage(TestEnvironment& environment, bool hintSeen = true);

    std::shared_ptr<HistroyList> driverOrder(const QString& orderId = QStringLiteral("o1"));
    std::shared_ptr<HistroyList> assistantRow();
    // A stored message; date in seconds since 1970.
    std::shared_ptr<ChatMessage> add(const std::shared_ptr<HistroyList>& row, int side, int type,
        const QString& content, double date, int state = ChatMessage::StateDone, bool read = true);
    ChatMainViewController* open(const std::shared_ptr<HistroyList>& row, bool newRoom = false);
    ChatMainViewController::Services services() const;

    std::unique_ptr<Window> window;
    NavigationController* navigation = nullptr;
    StoreOperations* store = nullptr;
    CnMsgSendCenter* sender = nullptr;
    // How often a conversation went home.
    std::shared_ptr<int> wentHome = std::make_shared<int>(0);
    double sortdate = 0;
    // The positions the conversations gave the push heartbeat, and the advertisement pages they asked for.
    std::shared_ptr<QList<Coordinate>> locations = std::make_shared<QList<Coordinate>>();
    std::shared_ptr<QStringList> adPages = std::make_shared<QStringList>();
};

} // namespace lantu
