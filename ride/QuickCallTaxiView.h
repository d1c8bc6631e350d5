#pragma once

#include "platform/DelegatePointer.h"
#include "platform/Scheduler.h"
#include "ride/QuickCallTaxiDelegate.h"

#include <QRect>
#include <QWidget>

namespace lantu {

// The home screen's strip of quick-call buttons near the foot of its map. So far the strip itself: it
// knows whether its show has begun (isShowIng), which the home screen asks before starting it; its buttons,
// their pictures and their rise come with the quick call. Made and owned by the home screen, its delegate,
// which is held without ownership. Main thread only.
class QuickCallTaxiView final : public QWidget
{
    Q_OBJECT
public:
    QuickCallTaxiView(const QRect& frame, QuickCallTaxiDelegate* delegate, QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(QuickCallTaxiView)

    QuickCallTaxiDelegate* quickCallDelegate() const { return m_quickCallDelegate.get(); }
    QRect showFrame() const { return m_showFrame; }
    bool isShowIng() const { return m_isShowIng; }
    void setIsShowIng(bool showing) { m_isShowIng = showing; }

    // Starts the show after the delay (at once without one); each button rises over the duration.
    void showQuickButtonDelayDelayShow(double duration, double delay);
    // Brings the buttons of a type (0, 1, 2; -1 for all) in line with the stored places.
    void refreshQuickViews(int type);

private:
    void showQuickButton();

    DelegatePointer<QuickCallTaxiDelegate> m_quickCallDelegate;
    QRect m_showFrame;
    bool m_isShowIng = false;
    Scheduler::Handle m_delayedShow = 0;
};

} // namespace lantu
