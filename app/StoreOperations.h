#pragma once

#include "app/Coordinate.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace lantu {

class ChatMessage;
class HistroyList;
class LocalStore;
class WaitingScreenPresenter;

// The application's operations on its store of orders and conversations: look up, create and update
// the signed-in passenger's orders, add conversation messages with their unread bookkeeping, count
// unread messages, track the order on screen, and bring back the waiting screen of an order that was
// still waiting for a driver when the app last went away. Owned by the application object, which
// offers these operations to the screens; the account state, user defaults and scheduler are reached
// through their shared instances so a test can put its own in place.
class StoreOperations final : public QObject
{
    Q_OBJECT
public:
    // Kinds of totalUnreadMsgCount.
    enum UnreadKind { UnreadOrders = 1, UnreadAssistant = 2, UnreadAll = 0 };

    static inline const QString kOrderIdForLaunch = QStringLiteral("orderIdForLaunch");
    static inline const QString kOrderInfoForLaunch = QStringLiteral("orderInfoForLaunch");
    static inline const QString kOrderAudioForLaunch = QStringLiteral("orderAudioForLaunch");
    static constexpr qint64 kPresentDelayMs = 1000;

    // A conversation message to add: its text or media file, who said it (ChatMessage's sides and types),
    // where and when (seconds since 1970), the order it belongs to and whether it came in.
    struct NewChatMessage
    {
        QString content;
        int side = 0;
        int type = 0;
        QString mediaPath;
        QVariant additionalInfo;
        std::optional<Coordinate> gpsInfo;
        double upTime = 0;
        std::shared_ptr<HistroyList> item;
        bool isReceive = false;
    };

    // The store file defaults to the documents folder's "CoreData/data.sqlite".
    explicit StoreOperations(const QString& storePath = QString(), QObject* parent = nullptr);
    ~StoreOperations() override;
    Q_DISABLE_COPY_MOVE(StoreOperations)

    // The store, opened on first use and kept for the whole run.
    LocalStore* managedObjectContext();
    // Who shows a kept waiting order again; the owner clears it before it goes away.
    void setWaitingScreenPresenter(WaitingScreenPresenter* presenter) { m_presenter = presenter; }

    std::shared_ptr<HistroyList> histroyItemForOrderId(const QString& orderId);
    // Rows of that user without a driver, in no particular order; empty for an empty id.
    QList<std::shared_ptr<HistroyList>> getUnfinishOrder(const QString& userId);
    // A new row filled from the ride-request record; null for a null order id or an unavailable store.
    std::shared_ptr<HistroyList> addNewHistroyItemPassengerId(const QString& orderId, const QString& passengerId);
    // Sets the rating, remark and order state given (an invalid QVariant or a null text sets nothing)
    // on the user's row of the order; an empty user id means the signed-in passenger.
    void updateHistroyItemUseridCommentEvaluateReamrkOrderState(const QString& orderId, const QString& userId,
        const QVariant& comment, const QString& evaluateReamrk, const QVariant& orderState);
    std::shared_ptr<ChatMessage>
    addChatMessageWithSideWithTypeMediaPathAdditionalInfoGpsInfoUpTimeInHistroyItemIsReceive(const QString& content,
        int side, int type, const QString& mediaPath, const QVariant& additionalInfo,
        const std::optional<Coordinate>& gpsInfo, double upTime, const std::shared_ptr<HistroyList>& item,
        bool isReceive);
    std::shared_ptr<ChatMessage>
    addChatMessageWithSideWithTypeMediaPathAdditionalInfoGpsInfoUpTimeInHistroyItemIsReceive(
        const NewChatMessage& message);
    qint64 totalUnreadMsgCount(int kind);

    QString currentActiveOrderId() const { return m_currentActiveOrderId; }
    void setCurrentActiveOrderId(const QString& orderId);
    // Keeps the order on screen for the next start when no driver has taken it (no row, or a row without a
    // driver): its id, the ride-request record and, for a spoken request, the voice clip's path go into the
    // user defaults. Answers whether it kept one.
    bool saveCurrentActiveOrder();

    // Set while a kept waiting order is about to be shown again; acceptances are parked meanwhile.
    bool waitingForPresent() const { return m_waitingForPresent; }
    void setWaitingForPresent(bool waiting);
    void checkUnHandledOrder();
    void presentWaitingView(const QString& orderId);

Q_SIGNALS:
    // waitingForPresent went off: presentedOrderId is the order whose waiting screen was shown again, empty
    // when none was.
    void waitingForPresentEnded(const QString& presentedOrderId);

private:
    QString m_storePath;
    std::unique_ptr<LocalStore> m_store;
    WaitingScreenPresenter* m_presenter = nullptr;
    QString m_currentActiveOrderId;
    bool m_waitingForPresent = false;
};

} // namespace lantu
