#include "ride/QuickCallTaxiView.h"

namespace lantu {

QuickCallTaxiView::QuickCallTaxiView(const QRect& frame, QuickCallTaxiDelegate* delegate, QWidget* parent)
    : QWidget(parent)
    , m_quickCallDelegate(delegate)
    , m_showFrame(frame)
{
    setGeometry(frame);
}

void QuickCallTaxiView::showQuickButtonDelayDelayShow(double duration, double delay)
{
    // The rise's duration matters once there are buttons to raise.
    Q_UNUSED(duration)
    Scheduler::instance()->cancel(m_delayedShow);
    if (delay > 0)
        m_delayedShow = Scheduler::instance()->singleShot(qint64(delay * 1000), this, [this] { showQuickButton(); });
    else
        showQuickButton();
}

void QuickCallTaxiView::showQuickButton()
{
    m_isShowIng = true;
}

void QuickCallTaxiView::refreshQuickViews(int)
{
    // No buttons to bring in line yet: they come with the quick call.
}

} // namespace lantu
