/*
 * Runs the count-down overlay. initViews builds the backdrop, the circle, two stacked digit views
 * and the cancel button, and it subscribes to activation notices that pause and resume the
 * Scheduler tick. Each countDown tick lowers m_currentIndex, shows the next digit in the alternate
 * view and pops it in. The tick after 1 calls hideView, which fades the view and schedules the
 * report and the removal. The two held flags let a pressed cancel button postpone both;
 * cancleCountDown drops all pending work and fades out without a report.
 */
#include "ride/CountDownView.h"

#include "foundation/ui/CnHelperViews.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/views/Application.h"
#include "platform/views/Image.h"
#include "platform/views/Label.h"
#include "platform/views/View.h"
#include "ride/BounceCurve.h"

#include <QFont>

namespace lantu {

namespace {

// Backdrop opacity while counting, and the opacity it fades to when the count runs out; a cancel
// fades it to zero instead.
constexpr double kBgAlpha = 0.65;
constexpr double kEndBgAlpha = 0.1;

Image digitImage(int digit)
{
    return Image::named(QStringLiteral("quick_alert_number%1.png").arg(digit));
}

} // namespace

CountDownView::CountDownView(const QRect& frame, QWidget* parent)
    : QWidget(parent)
    , m_frameRect(frame)
{
    setGeometry(frame);
    initViews();
}

CountDownView::~CountDownView()
{
    Scheduler::instance()->cancelAll(this);
    NotificationCenter::defaultCenter()->removeObserver(this);
    // The backdrop is created without a Qt parent, so it is deleted here; data() is null if the
    // owner's view already deleted it, and deleting null does nothing.
    delete m_viewBg.data();
}

void CountDownView::initViews()
{
    m_viewBg = new QWidget;
    m_viewBg->setGeometry(0, 0, m_frameRect.width(), m_frameRect.height());
    m_viewBg->setAutoFillBackground(true);
    m_viewBg->setPalette(QPalette(QColor(0, 0, 0)));
    View::setAlpha(m_viewBg, kBgAlpha);

    const Image circle = Image::named(QStringLiteral("quick_alert_circle_bg.png"));
    m_imgvCountBg = new ImageView(circle, this);
    m_imgvCountBg->setGeometry(QRect(QPoint(107, 150), circle.size().toSize()));
    // Both digit views take 5's size and are centred on the circle; only one of them is shown at a
    // time.
    const QSize digitSize = digitImage(5).size().toSize();
    for (QPointer<ImageView>* digit : { &m_imgvCount, &m_imgvCount1 }) {
        *digit = new ImageView(digitImage(5), this);
        (*digit)->resize(digitSize);
        (*digit)->move(m_imgvCountBg->geometry().center() - QPoint(digitSize.width() / 2, digitSize.height() / 2));
    }
    m_imgvCount1->setHidden(true);

    m_btnCancle = new Button(this);
    // bottom()+1 is the circle's lower edge, so the button sits 25 below it.
    m_btnCancle->setGeometry(104, m_imgvCountBg->geometry().bottom() + 1 + 25, 112, 43);
    m_btnCancle->setTitle(Localization::text("取消"), Button::State::Normal);
    QFont font = m_btnCancle->font();
    font.setPixelSize(18);
    m_btnCancle->setFont(font);
    m_btnCancle->setTitleColor(QColor::fromRgbF(0.26171875, 0.26171875, 0.26171875), Button::State::Normal);
    m_btnCancle->setTitleShadowColor(Qt::white, Button::State::Normal);
    const QMarginsF insets = Image::edgeInsets(15, 8, 15, 8);
    m_btnCancle->setBackgroundImage(CnHelperViews::resizeSourceWithImageNameWithInsets(
                                        QStringLiteral("quick_alert_button_cance_normal.png"), insets),
        Button::State::Normal);
    m_btnCancle->setBackgroundImage(CnHelperViews::resizeSourceWithImageNameWithInsets(
                                        QStringLiteral("quick_alert_button_cance_press.png"), insets),
        Button::State::Highlighted);
    connect(m_btnCancle, &Button::clicked, this, [this] { cancleCountDown(); });
    connect(m_btnCancle, &Button::released, this, [this] { cancelLifted(); });

    NotificationCenter* center = NotificationCenter::defaultCenter();
    center->addObserver(
        this, Application::kWillResignActiveNotification, [this](const Notification&) { stopCountDown(); });
    center->addObserver(
        this, Application::kDidBecomeActiveNotification, [this](const Notification&) { reStartCountDown(); });
    // Starting at 6 means the first tick, which lowers the index before showing it, shows 5.
    m_currentIndex = kStartIndex;
}

// The first tick comes at once; a count that has ended is not started again.
void CountDownView::reStartCountDown()
{
    // A non-zero m_timer means a tick is already running, so a repeated becomes-active notice does
    // not start a second timer.
    if (m_timer || m_ended)
        return;
    m_timer = Scheduler::instance()->repeating(kTickMs, this, [this] { countDown(); });
    countDown();
}

void CountDownView::stopCountDown()
{
    Scheduler::instance()->cancel(m_timer);
    // A zero handle is what isCounting and reStartCountDown read as stopped.
    m_timer = 0;
}

// A tick that finds a finger on "取消" leaves the count as it is; the next one goes on.
void CountDownView::countDown()
{
    if (held())
        return;
    // The tick after the one that showed 1 ends the count, so 1 stays up a full second before the
    // fade begins.
    if (m_currentIndex <= 1) {
        stopCountDown();
        hideView(true);
        return;
    }
    --m_currentIndex;
    // Odd digits (5, 3, 1) go to m_imgvCount1 and even digits to m_imgvCount, so consecutive
    // digits alternate between the two views.
    const bool odd = m_currentIndex % 2 != 0;
    m_imgvCount1->setHidden(!odd);
    m_imgvCount->setHidden(odd);
    m_imgvTemp = odd ? m_imgvCount1 : m_imgvCount;
    m_imgvTemp->setImage(digitImage(m_currentIndex));
    popDigit();
}

// The digit grows from a tenth of its size about its centre, overshooting once.
void CountDownView::popDigit()
{
    // The view is captured now, so the pop stays on this digit even after m_imgvTemp moves on; a
    // frame that runs after the view is gone does nothing.
    QPointer<ImageView> digit = m_imgvTemp;
    const QPoint centre = m_imgvCountBg->geometry().center();
    const QSizeF full = digitImage(m_currentIndex).size();
    m_pop = Animation::run(this, kPopMs, QEasingCurve::Linear, [digit, centre, full](qreal progress) {
        if (!digit)
            return;
        const qreal scale = 0.1 + 0.9 * BounceCurve::value(progress, 1);
        const QSize size = (full * scale).toSize();
        digit->setGeometry(QRect(centre - QPoint(size.width() / 2, size.height() / 2), size));
    });
}

void CountDownView::hideView(bool report)
{
    // The count is marked ended before the fade, so an activation during the fade cannot restart
    // it.
    m_ended = true;
    m_fade = Animation::run(
        this, kFadeMs, QEasingCurve::Linear,
        [this](qreal progress) {
            if (m_viewBg)
                View::setAlpha(m_viewBg, kBgAlpha + (kEndBgAlpha - kBgAlpha) * progress);
            // Example: halfway through the fade the backdrop is at 0.65 - 0.55 × 0.5 = 0.375, and
            // the view itself is at 0.5.
            View::setAlpha(this, 1 - progress);
        },
        [this, report] {
            Scheduler* scheduler = Scheduler::instance();
            // The report comes 0.2 s after the fade and the removal 1.5 s after it; the handles
            // let cancleCountDown cancel both.
            if (report)
                m_reportCall = scheduler->singleShot(kReportDelayMs, this, [this] { countDownComplete(); });
            m_removeCall = scheduler->singleShot(kRemoveDelayMs, this, [this] { removeViews(); });
        });
}

void CountDownView::countDownComplete()
{
    // A cancel that arrived in between wins, and nothing is reported.
    if (m_cancelled)
        return;
    // While the finger is down, the report waits; cancelLifted posts it again when the button goes
    // up.
    if (held()) {
        m_reportHeld = true;
        return;
    }
    m_reportHeld = false;
    if (m_delegate)
        m_delegate->countDownComplete(m_place);
    // A removal that came due while the report was waiting was skipped, so it happens here
    // instead.
    if (m_removalHeld)
        removeViews();
}

void CountDownView::removeViews()
{
    if (m_reportHeld) {
        m_removalHeld = true;
        return;
    }
    if (m_viewBg)
        m_viewBg->deleteLater();
    // Deferred deletion, since this runs from inside this view's own Scheduler call or animation
    // callback.
    deleteLater();
}

// The button is down while a finger rests on it inside its bounds; sliding off lifts it.
bool CountDownView::held() const
{
    return m_btnCancle && m_btnCancle->isDown();
}

// A lift on the button is followed at once by its click, which cancels; the held report waits until then.
void CountDownView::cancelLifted()
{
    if (m_reportHeld)
        Scheduler::instance()->singleShot(0, this, [this] { countDownComplete(); });
}

void CountDownView::cancleCountDown()
{
    stopCountDown();
    m_cancelled = true;
    m_ended = true;
    // Clearing the held flag lets removeViews finish at the end of the fade instead of waiting.
    m_reportHeld = false;
    // The tick, the report, the removal and the pop all stop before the fade, so no new digit
    // appears and the delegate hears nothing.
    Scheduler::instance()->cancel(m_removeCall);
    Scheduler::instance()->cancel(m_reportCall);
    m_pop.stop();
    m_fade = Animation::run(
        this, kFadeMs, QEasingCurve::Linear,
        [this](qreal progress) {
            if (m_viewBg)
                View::setAlpha(m_viewBg, kBgAlpha * (1 - progress));
            View::setAlpha(this, 1 - progress);
        },
        [this] { removeViews(); });
}

} // namespace lantu
