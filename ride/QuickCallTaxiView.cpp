/*
 * Builds a strip of three quick-call buttons (home, work, frequent place) that rise into view with
 * a bounce, one after another, and forwards debounced taps to an optional delegate. Each button's
 * tag, kHomeTag plus its type, is how a tap finds its type again. refreshQuickViews sets each
 * button's normal image from whether PinHelper returns a stored place for that type.
 */
#include "ride/QuickCallTaxiView.h"

#include "foundation/ui/ViewAnimation.h"
#include "platform/views/Image.h"
#include "platform/views/View.h"
#include "ride/BounceCurve.h"
#include "ride/PinHelper.h"

#include <QDateTime>

#include <cmath>

namespace lantu {

namespace {

const std::array<QString, 3> kPlaceNames { QStringLiteral("home"), QStringLiteral("work"), QStringLiteral("often") };

Image placeImage(int type, const QString& state)
{
    // For example, type 1 in state "press" names quick_ico_work_press.png; a type outside 0 to 2
    // makes at throw.
    return Image::named(QStringLiteral("quick_ico_%1_%2.png").arg(kPlaceNames.at(type), state));
}

} // namespace

QuickCallTaxiView::QuickCallTaxiView(const QRect& frame, QuickCallTaxiDelegate* delegate, QWidget* parent)
    : QWidget(parent)
    , m_quickCallDelegate(delegate)
    , m_showFrame(frame)
{
    setGeometry(frame);
    initViews();
}

QuickCallTaxiView::~QuickCallTaxiView()
{
    Scheduler::instance()->cancel(m_delayedShow);
    Scheduler::instance()->cancel(m_nextRise);
}

// Below the strip's own area (a widget clips its children), so nothing shows before the rise.
void QuickCallTaxiView::initViews()
{
    for (int type = 0; type < 3; ++type) {
        auto* button = new Button(this);
        // Buttons sit side by side at x equal to type times (size plus gap), so the strip spans
        // three buttons and two gaps.
        button->setGeometry(type * (kButtonSize + kButtonGap), height(), kButtonSize, kButtonSize);
        View::setTag(button, kHomeTag + type);
        // Every button starts with the activated image until refreshQuickViews checks the store.
        button->setBackgroundImage(placeImage(type, QStringLiteral("activated")), Button::State::Normal);
        button->setBackgroundImage(placeImage(type, QStringLiteral("press")), Button::State::Highlighted);
        connect(button, &Button::clicked, this, [this, button] { QuickGo(button); });
        m_buttons.at(type) = button;
    }
}

Button* QuickCallTaxiView::button(int type) const
{
    return type >= 0 && type < 3 ? m_buttons.at(type).data() : nullptr;
}

void QuickCallTaxiView::showQuickButtonDelayDelayShow(double duration, double delay)
{
    m_aniDuration = duration;
    // A start still pending from an earlier call is dropped, so repeated calls give one cascade.
    // The delay is in seconds: 0.5 waits 500 ms.
    Scheduler::instance()->cancel(m_delayedShow);
    if (delay > 0)
        m_delayedShow = Scheduler::instance()->singleShot(qint64(delay * 1000), this, [this] { showQuickButton(0); });
    else
        showQuickButton(0);
}

// One button rises and the next follows 0.1 s later, left to right; each stays where its rise ends.
void QuickCallTaxiView::showQuickButton(int type)
{
    m_isShowIng = true;
    Button* risen = button(type);
    if (!risen)
        return;
    const int fromY = height();
    m_rises.at(type)
        = Animation::run(this, qint64(m_aniDuration * 1000), QEasingCurve::Linear, [risen, fromY](qreal progress) {
              if (risen)
                  risen->move(risen->x(), fromY - int(std::lround(kRise * BounceCurve::value(progress, kBounces))));
          });
    // Type 2 schedules nothing, so the cascade ends after the third button.
    if (type < 2)
        m_nextRise = Scheduler::instance()->singleShot(kStaggerMs, this, [this, type] { showQuickButton(type + 1); });
}

void QuickCallTaxiView::refreshQuickViews(int type)
{
    // -1 refreshes all three buttons; any other value outside 0 to 2 is ignored.
    if (type == -1) {
        for (int each = 0; each < 3; ++each)
            refreshButton(each);
    } else if (type >= 0 && type < 3) {
        refreshButton(type);
    }
}

void QuickCallTaxiView::refreshButton(int type)
{
    const bool stored = PinHelper::getQuickCallTaxiLocation(type).has_value();
    m_buttons.at(type)->setBackgroundImage(
        placeImage(type, stored ? QStringLiteral("activated") : QStringLiteral("unactivated")), Button::State::Normal);
}

// Per button: a tap within 1.5 s of the button's last accepted one (either way, should the clock go back)
// is dropped and does not move the reference.
void QuickCallTaxiView::QuickGo(Button* tapped)
{
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(Scheduler::instance()->now());
    const QDateTime last = ViewAnimation::dateLastClick(tapped);
    if (last.isValid() && std::abs(last.msecsTo(now)) <= kDebounceMs)
        return;
    ViewAnimation::setDateLastClick(tapped, now);
    // Only accepted taps get here. The type comes from the tag, and with no delegate the tap is
    // recorded but goes nowhere.
    const int type = View::tag(tapped) - kHomeTag;
    if (type >= 0 && type < 3 && m_quickCallDelegate)
        m_quickCallDelegate->quickCallTaxi(type);
}

} // namespace lantu
