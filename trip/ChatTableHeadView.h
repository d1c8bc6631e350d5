#pragma once

#include "foundation/ui/CnTextField.h"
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
// open the payment bar with the amount field. Owned by the conversation screen; main thread only.
class ChatTableHeadView final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPayButtonX = 240;
    static constexpr int kBarRestX = 321;
    static constexpr int kBarOpenX = 12;
    static constexpr int kBarY = 60;

    explicit ChatTableHeadView(QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(ChatTableHeadView)

    void setDriverInfo(const std::shared_ptr<HistroyList>& item);
    // Opens the payment bar; closing it is animated only when asked.
    void payAction();
    void backPayBar(bool animated);
    void hidePayKeyBoard();
    void payMoneyButtonPressed();
    CnTextField* payMoneyField() const { return m_payMoneyField; }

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
};

} // namespace lantu
