#pragma once

#include "app/OrderScreen.h"
#include "foundation/ui/BaseViewController.h"

namespace lantu {

// The waiting screen of a published order, so far only what the publishing screen hands over: the order's
// id and the polling period (0: no polling). The publishing screen makes it the root of a navigation of its
// own and presents that; the presentation owns it. Main thread only.
class WaitViewController final : public BaseViewController, public OrderScreen
{
    Q_OBJECT
public:
    explicit WaitViewController(const QString& orderId, QWidget* parent = nullptr);

    void setOrderId(const QString& orderId) { m_orderId = orderId; }
    void setPollingDuration(int seconds) { m_pollingDuration = seconds; }
    int pollingDuration() const { return m_pollingDuration; }

    ScreensOnTop::Kind orderScreenKind() const override { return ScreensOnTop::Kind::Waiting; }
    QString orderId() const override { return m_orderId; }

private:
    QString m_orderId;
    int m_pollingDuration = 0;
};

} // namespace lantu
