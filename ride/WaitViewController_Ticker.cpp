/*
 * Runs the two-line text ticker at the top of the waiting screen and raises the bottom panel once.
 * buildTicker stacks two labels in a one-line holder and makes a WaitTicker from the current time
 * and a random source. startInfoAnimation repeats scrollText every WaitTicker::kStepMs while this
 * screen is on top, and stopInfoAnimation cancels the timer. Each step takes text and flags from
 * the ticker and slides the waiting label up into view while the shown one leaves upward. A step
 * may also raise the panel or ask for nearby drivers.
 */
#include "ride/WaitViewController.h"

#include "app/AppDelegate.h"
#include "platform/views/Font.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Screen.h"

#include <QRandomGenerator>

namespace lantu {

namespace {

constexpr int kLineHeight = 28;
constexpr qint64 kSlideMs = 500;
constexpr qint64 kPanelRiseMs = 300;

} // namespace

void WaitViewController::buildTicker()
{
    const QRect screen = Screen::bounds();
    m_infoTextHolder = new ImageView(view());
    m_infoTextHolder->setImage(Image::named(QStringLiteral("home_bg_prompt")));
    m_infoTextHolder->setGeometry(0, 0, screen.width(), kLineHeight);
    // Touches pass through the holder to the views beneath it.
    m_infoTextHolder->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    auto makeLine = [this, &screen](int y) {
        auto* label = new Label(m_infoTextHolder);
        label->setGeometry(0, y, screen.width(), kLineHeight);
        label->setFont(Font::systemFontOfSize(14));
        label->setTextColor(QColor::fromRgbF(0.508f, 0.379f, 0.242f));
        label->setTextAlignment(Qt::AlignCenter);
        return label;
    };
    m_infoLabel1 = makeLine(0);
    // The second label starts one line below the holder's height as the waiting line.
    m_infoLabel2 = makeLine(kLineHeight);
    m_ticker = std::make_unique<WaitTicker>(
        Scheduler::instance()->nowSeconds(), [] { return int(QRandomGenerator::global()->bounded(1 << 30)); });
}

QString WaitViewController::tickerText() const
{
    return m_tickerText;
}

void WaitViewController::startInfoAnimation()
{
    NavigationController* navigation = navigationController();
    // The timer starts only when this screen is on top and none is running, so repeated calls
    // never stack timers.
    if (!navigation || navigation->topViewController() != this || m_infoAnimationTimer)
        return;
    m_infoAnimationTimer = Scheduler::instance()->repeating(WaitTicker::kStepMs, this, [this] { scrollText(); });
    // The first step runs at once rather than after one period.
    scrollText();
}

void WaitViewController::stopInfoAnimation()
{
    if (!m_infoAnimationTimer)
        return;
    Scheduler::instance()->cancel(m_infoAnimationTimer);
    m_infoAnimationTimer = 0;
}

void WaitViewController::scrollText()
{
    AppDelegate* app = appDelegate();
    std::optional<QVariantMap> config;
    // An empty configuration is passed as none, so the ticker treats missing and empty alike.
    if (app && !app->clientConfig().isEmpty())
        config = app->clientConfig();
    const WaitTicker::Step step = m_ticker->step(Scheduler::instance()->nowSeconds(), config);
    m_tickerText = step.text;
    // The label at y 28 is the hidden one and comes in. For example, on the first step label 1 is
    // at 0, so label 2 slides from 28 to 0 while label 1 goes to −28 and is then parked at 28.
    const bool firstComes = m_infoLabel1->y() == kLineHeight;
    Label* incoming = firstComes ? m_infoLabel1 : m_infoLabel2;
    Label* outgoing = firstComes ? m_infoLabel2 : m_infoLabel1;
    // Stops an unfinished slide and resets the incoming label to 28, so no label is moved by two
    // animations at once.
    m_tickerSlide.stop();
    incoming->move(0, kLineHeight);
    incoming->setText(step.text);
    if (step.raisePanel)
        raisePanel();
    if (step.askDrivers)
        getNearbyDrivers();
    m_tickerSlide = Animation::run(
        this, kSlideMs, QEasingCurve::InOutQuad,
        [incoming, outgoing](qreal progress) {
            incoming->move(0, qRound(kLineHeight * (1 - progress)));
            outgoing->move(0, -qRound(kLineHeight * progress));
        },
        [outgoing] { outgoing->move(0, kLineHeight); });
}

// The panel was lowered by its height at load; it comes up once, and the map above it gives way.
void WaitViewController::raisePanel()
{
    // The panel rises at most once for the life of the screen.
    if (m_panelRaised)
        return;
    m_panelRaised = true;
    const int from = m_holderView->y();
    const int to = from - m_holderView->height();
    m_panelRise = Animation::run(this, kPanelRiseMs, QEasingCurve::OutQuad, [this, from, to](qreal progress) {
        const int y = qRound(from + (to - from) * progress);
        m_holderView->move(m_holderView->x(), y);
        // The map's bottom follows the higher of the panel's top and the bottom bar.
        placeMapAbove(qMin(y, m_bottomBar->y()));
    });
}

} // namespace lantu
