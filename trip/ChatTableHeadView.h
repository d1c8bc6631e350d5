#pragma once

#include "foundation/net/CnNetworkEngineDelegate.h"
#include "foundation/ui/CnTextField.h"
#include "platform/views/AlertView.h"
#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include <QPointer>
#include <QWidget>

#include <memory>

namespace lantu {

class Button;
class CnTextField;
class HistroyList;
class ImageView;
class Label;

// The driver card at the top of a driver's conversation: plate, name, accepted orders and good reviews,
// the order's time, tip and carpool mark, and for an order the wallet can pay a pay button that slides
// open the payment bar with the amount field. Paying asks the service for a signed payment order and hands
// it to the wallet; the header keeps the trade number it handed over until the conversation confirms that
// trade's result. Owned by the conversation screen; main thread only.
class ChatTableHeadView final : public QWidget, public CnNetworkEngineDelegate, public AlertViewDelegate
{
    Q_OBJECT
public:
    static constexpr int kPayButtonX = 240;
    static constexpr int kBarRestX = 321;
    static constexpr int kBarOpenX = 12;
    static constexpr int kBarY = 60;
    static constexpr int kWalletMissingAlertTag = 3;
    static inline const char* const kWalletMissingText = "您还没有安装支付宝钱包，现在安装吗？";

    explicit ChatTableHeadView(QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(ChatTableHeadView)

    void setDriverInfo(const std::shared_ptr<HistroyList>& item);
    // Opens the payment bar; closing it is animated only when asked.
    void payAction();
    void backPayBar(bool animated);
    void hidePayKeyBoard();
    void payMoneyButtonPressed();
    CnTextField* payMoneyField() const { return m_payMoneyField; }
    void startAlipay(const QVariantMap& order);
    // The trade handed to the wallet and not yet confirmed; empty for none.
    QString pendingTradeNo() const { return m_pendingTradeNo; }
    void clearPendingTradeNo() { m_pendingTradeNo.clear(); }
    // The trade handed over was paid: the bar closes at once and forgets its amount, so the amount paid is
    // not offered for paying a second time.
    void paymentConfirmed();
    int payChannelType() const { return m_payChannelType; }

    void cnNetworkEngineDataReceivedTag(CnNetworkEngine* engine, const QVariantMap& data, CnAPIRequest* tag) override;
    void cnNetworkEngineErrorTag(CnNetworkEngine* engine, const Error& error, CnAPIRequest* tag) override;
    void alertViewClickedButtonAtIndex(AlertView* alertView, int buttonIndex) override;

    // For the gallery and tests.
    Label* tipInfo() const { return m_tipInfo; }
    ImageView* tipImageView() const { return m_tipImageView; }
    ImageView* pinImageView() const { return m_pinImageView; }
    Button* payBtn() const { return m_payBtn; }
    QWidget* alipayView() const { return m_alipayView; }

private:
    void buildCard();
    void buildPayBar();
    void addPayButton();
    Label* addLabel(const QRect& frame, const QFont& font, int grey, const QString& text = QString());
    ImageView* addImage(const QRect& frame, const QString& name);
    void showWalletMissing();
    QWidget* hudView() const;

    std::shared_ptr<HistroyList> m_histroyItem;
    QPointer<QWidget> m_commentPannel;
    QPointer<Label> m_driverCarNo;
    QPointer<Label> m_driverName;
    QPointer<Label> m_driverAcpNum;
    QPointer<Label> m_driverGoodNum;
    QPointer<ImageView> m_timeImageView;
    QPointer<Label> m_startTime;
    QPointer<ImageView> m_tipImageView;
    QPointer<Label> m_tipInfo;
    QPointer<ImageView> m_pinImageView;
    QPointer<Label> m_pingInfo;
    QPointer<Button> m_payBtn;
    QPointer<QWidget> m_alipayView;
    QPointer<CnTextField> m_payMoneyField;
    int m_payChannelType = 0;
    QString m_sentAmount;
    QString m_pendingTradeNo;
};

} // namespace lantu
