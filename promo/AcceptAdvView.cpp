/*
 * Builds the order-accepted card inside one content widget and drives it through the states Built,
 * Bouncing, Shown, Fading and Removed. Filling it registers the advert in the AdvManager slot,
 * starts its display timing, and replaces the live content with a snapshot that paintEvent draws
 * at the bounce's current scale inside a widget grown around the card. When the bounce ends, the
 * real frame and content return and a hide is scheduled. hideView fades the card out and deletes
 * it, while handleSingleTap removes it at once; each of these paths ends the display through
 * endDisplay.
 */
#include "promo/AcceptAdvView.h"

#include "foundation/AdvManager.h"
#include "foundation/CnHelper.h"
#include "foundation/ui/CnHelperViews.h"
#include "platform/Localization.h"
#include "platform/views/Font.h"
#include "platform/views/ImageView.h"
#include "platform/views/View.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

namespace lantu {

namespace {

const QColor kShadow = QColor::fromRgbF(0.26171875, 0.26171875, 0.26171875, 1);

// The largest size the bounce reaches.
qreal largestBounceScale()
{
    // Sampled at 1001 evenly spaced progress values and kept in a function-local static, so the
    // curve is walked only once per process; starting from 1 keeps the result at least the card's
    // own size.
    static const qreal largest = [] {
        constexpr int kSteps = 1000;
        qreal scale = 1;
        for (int step = 0; step <= kSteps; ++step)
            scale = qMax(scale, AcceptAdvView::bounceScale(qreal(step) / kSteps));
        return scale;
    }();
    return largest;
}

} // namespace

AcceptAdvView::AcceptAdvView(const QRect& frame, QWidget* parent)
    : QWidget(parent)
{
    setGeometry(frame);
    // Every drawn part is a child of m_content, so one grab() captures the whole card for the
    // bounce.
    m_content = new QWidget(this);
    m_content->setGeometry(rect());
    auto* background = new ImageView(CnHelperViews::resizeSourceWithImageNameWithInsets(
                                         QStringLiteral("acpt_alert_bg"), Image::edgeInsets(0, 15, 0, 15)),
        m_content);
    background->setGeometry(rect());
    m_advName = addLabel(QRect(30, 10, 70, 26), 16, Localization::text("岚途打车"));
    m_advNameNext = addLabel(QRect(100, 10, 70, 26), 16, Localization::text("提醒您:"));
    auto* icon = new ImageView(Image::named(QStringLiteral("acpt_alert_ico")), m_content);
    icon->setGeometry(30, 50, 32, 32);
    addLabel(QRect(85, 40, 140, 30), 20, Localization::text("您已被抢单!"));
    m_advWord = addLabel(QRect(85, 65, 140, 30), 14, Localization::text("成功上车!"));
}

// A card that goes with its host still ends its display, so slot 1 never times an advert no longer shown.
AcceptAdvView::~AcceptAdvView()
{
    // Cancelled so that no hideView stays scheduled for a card that is going.
    Scheduler::instance()->cancel(m_hide);
    endDisplay();
}

Label* AcceptAdvView::addLabel(const QRect& frame, qreal size, const QString& text)
{
    auto* label = new Label(m_content);
    label->setGeometry(frame);
    label->setFont(Font::boldSystemFontOfSize(size));
    label->setTextColor(Qt::white);
    label->setShadowColor(kShadow);
    label->setShadowOffset(QPointF(-2, 0));
    label->setText(text);
    return label;
}

QVariantMap AcceptAdvView::record() const
{
    // The same one-key map is built for registering, starting and stopping, so slot 1 gets
    // identical records for the advert.
    return { { QStringLiteral("advid"), m_advId } };
}

// The swing dies away quickly, so that at its largest (about a third over) the card still fits the screen's
// width.
qreal AcceptAdvView::bounceScale(qreal progress)
{
    const qreal p = qBound(0.0, progress, 1.0);
    // Traced: at p = 0 the value is 1 − 0.9 = 0.1, and at p = 1 the (1 − p) factor makes it 1; at
    // p = 0.25 the cosine is −1, giving 1 + 0.9·0.75·e^−0.75 ≈ 1.32; at 0.5 it is ≈ 0.90 and at
    // 0.75 ≈ 1.02.
    return 1 - (1 - kStartScale) * (1 - p) * qExp(-kBounceDamping * p) * qCos(4 * M_PI * p);
}

void AcceptAdvView::setAdvInfoWithWordWithAdvId(const QVariant& name, const QVariant& word, const QVariant& advId)
{
    // Only the first fill with a name counts: after it the state has left Built and later calls do
    // nothing.
    if (CnHelper::isEmpty(name) || m_state != State::Built)
        return;
    m_advId = advId;
    const QString text = name.toString();
    const qreal width = QFontMetricsF(Font::systemFontOfSize(16)).horizontalAdvance(text);
    const QRect nameFrame = m_advName->geometry();
    // Example: a name measured 64.3 wide at x 30 gets a label 65 wide, and "提醒您:" moves to x
    // round(30 + 64.3 + 10) = 104.
    m_advName->setGeometry(nameFrame.x(), nameFrame.y(), qCeil(width), nameFrame.height());
    m_advName->setText(text);
    const QRect next = m_advNameNext->geometry();
    m_advNameNext->move(qRound(nameFrame.x() + width + kNameGap), next.y());
    if (!CnHelper::isEmpty(word))
        m_advWord->setText(word.toString());

    AdvManager* manager = AdvManager::sharedInstance();
    // The advert is registered in the slot before its display starts; m_timing then marks that a
    // stop is still owed.
    manager->addNewAdvToManagerWithType({ record() }, AdvManager::AdvSlotRabOk);
    manager->advShowStartWithType(record(), AdvManager::AdvSlotRabOk);
    m_timing = true;

    m_state = State::Bouncing;
    // The snapshot is taken after the texts are set, so the bounce shows the new name and word;
    // the live content is then hidden, and only the scaled picture is painted until the bounce
    // ends.
    m_snapshot = m_content->grab();
    m_content->hide();
    growForBounce();
    m_animation = Animation::run(
        this, kBounceMs, QEasingCurve::Linear, [this](qreal progress) { bounceTo(bounceScale(progress)); },
        [this] { animationDidStop(); });
}

// Scaled up, the card reaches past its frame: the widget takes the room of the bounce's largest size around
// the card's centre, and only the card as drawn at the moment takes clicks.
void AcceptAdvView::growForBounce()
{
    // The card's frame is saved before the widget grows. Example: a 240×100 card centred at (160,
    // 250) becomes a widget of about 317×132 around the same centre.
    m_cardFrame = geometry();
    const qreal largest = largestBounceScale();
    QRectF grown(QPointF(), QSizeF(m_cardFrame->size()) * largest);
    grown.moveCenter(QRectF(*m_cardFrame).center());
    setGeometry(grown.toAlignedRect());
    setMask(QRegion(scaledCard().toAlignedRect()));
}

void AcceptAdvView::bounceTo(qreal scale)
{
    m_scale = scale;
    // Re-masked on each frame so that only the card as drawn takes clicks; clicks outside it reach
    // what lies beneath the widget.
    setMask(QRegion(scaledCard().toAlignedRect()));
    update();
}

// The card as drawn now, in the widget's coordinates.
QRectF AcceptAdvView::scaledCard() const
{
    const QRect card = cardFrame();
    QRectF drawn(QPointF(), QSizeF(card.size()) * m_scale);
    // cardFrame is in the host's coordinates, and moving it by −pos() gives widget coordinates;
    // when the widget is not grown and the scale is 1, the result is the whole rect().
    drawn.moveCenter(QRectF(card.translated(-pos())).center());
    return drawn;
}

// The bounce is over: the card keeps its full size and waits 4 seconds, but only while a host shows it.
void AcceptAdvView::animationDidStop()
{
    // Also called by hideView to cut a bounce short and snap the card to full size; the
    // m_cardFrame check makes the frame restore happen only once.
    m_scale = 1;
    m_snapshot = QPixmap();
    if (m_cardFrame) {
        clearMask();
        setGeometry(*m_cardFrame);
        m_cardFrame.reset();
    }
    m_content->show();
    update();
    // Called in any state other than Bouncing, it only restores the card and schedules nothing.
    if (m_state != State::Bouncing)
        return;
    m_state = State::Shown;
    // Without a parent no hide is scheduled, and the card stays until hideView is called or it is
    // tapped.
    if (parentWidget())
        m_hide = Scheduler::instance()->singleShot(kShownMs, this, [this] { hideView(); });
}

void AcceptAdvView::hideView()
{
    // A second hide while fading, or after removal, is ignored.
    if (m_state == State::Fading || m_state == State::Removed)
        return;
    Scheduler::instance()->cancel(m_hide);
    m_animation.stop();
    animationDidStop();
    m_state = State::Fading;
    m_animation = Animation::run(
        this, kFadeMs, QEasingCurve::Linear, [this](qreal progress) { View::setAlpha(this, 1 - progress); },
        [this] {
            endDisplay();
            m_state = State::Removed;
            View::removeFromSuperview(this);
            deleteLater();
        });
}

void AcceptAdvView::tapView()
{
    Scheduler::instance()->cancel(m_hide);
    hideView();
}

void AcceptAdvView::handleSingleTap()
{
    // Removes the card at once with no fade, also in the middle of a bounce or a fade, whose
    // animation is stopped first.
    if (m_state == State::Removed)
        return;
    m_animation.stop();
    Scheduler::instance()->cancel(m_hide);
    endDisplay();
    m_state = State::Removed;
    View::removeFromSuperview(this);
    deleteLater();
}

void AcceptAdvView::endDisplay()
{
    // Reached from the fade's end, from an immediate removal and from the destructor; the flag
    // lets the stop reach AdvManager only the first time.
    if (!m_timing)
        return;
    m_timing = false;
    if (AdvManager* manager = AdvManager::sharedInstance())
        manager->advShowStopWithType(record(), AdvManager::AdvSlotRabOk);
}

void AcceptAdvView::paintEvent(QPaintEvent*)
{
    // A snapshot exists only during the bounce; at other times the real child widgets draw the
    // card.
    if (m_snapshot.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(scaledCard(), m_snapshot, QRectF(m_snapshot.rect()));
}

// A tap fades the card out; it is never an advert click.
void AcceptAdvView::mouseReleaseEvent(QMouseEvent* event)
{
    if (rect().contains(event->position().toPoint()))
        tapView();
}

} // namespace lantu
