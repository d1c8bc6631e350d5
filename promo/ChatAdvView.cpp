/*
 * Runs the conversation's advertisement bar with two identical view sets: one is shown at offset 0
 * while the other is parked one bar height below. A slide fills the parked set with the rotation's
 * next advert, reports its display to AdvManager's share-bar slot, and moves both sets up over 0.8
 * s. At the slide's end the outgoing set is parked again, and while the bar runs the next slide is
 * scheduled after the advert's interval. A per-set generation number drops icon downloads meant
 * for an earlier advert, and a button press hands the rotation's shown advert to the delegate.
 */
#include "promo/ChatAdvView.h"

#include "foundation/AdvManager.h"
#include "foundation/CnHelper.h"
#include "foundation/ui/CnHelperViews.h"
#include "platform/ImageLoader.h"
#include "platform/views/Font.h"

#include <QBuffer>
#include <QImageReader>

namespace lantu {

namespace {

const QColor kTitleColor = QColor::fromRgbF(0.49609375, 0.32421875, 0.125, 1);
const QColor kButtonShadow = QColor::fromRgbF(0.22265625, 0.45703125, 0, 1);

// What an icon that could not be loaded leaves: a plain square of the icon's size.
Image placeholderIcon()
{
    // 40×40, the same as the logo frame set in place.
    QImage square(40, 40, QImage::Format_ARGB32_Premultiplied);
    square.fill(QColor(0xe4, 0xe4, 0xe4));
    return Image(square);
}

bool isBlank(const QVariant& value)
{
    return CnHelper::isEmpty(value);
}

} // namespace

ChatAdvView::ChatAdvView(
    const QRect& frame, const QVariantList& adverts, ChatAdvClickDelegate* delegate, QWidget* parent)
    : QWidget(parent)
    , m_frameSelf(frame)
    , m_rotation(adverts)
    , m_chatClickDele(delegate)
{
    setGeometry(frame);
    auto* background = new ImageView(CnHelperViews::resizeSourceWithImageNameWithInsets(
                                         QStringLiteral("chat_ad_bg.png"), Image::edgeInsets(10, 3, 10, 3)),
        this);
    background->setGeometry(0, 0, frame.width(), frame.height());
    m_viewContent = new QWidget(this);
    m_viewContent->setGeometry(0, 2, frame.width(), frame.height() - 2);
    buildSet(m_set1);
    buildSet(m_set2);
    // Set 1 shows list[0] from the start while the index stays 0, so the first slide brings
    // list[0] again into set 2, which starts parked below.
    if (const std::optional<QVariantMap> first = m_rotation.shownAdvert())
        fill(m_set1, *first);
    place(m_set1, 0, m_set1.x, m_set1.titleY);
    place(m_set2, h(), kIconX, m_set2.titleY);
}

ChatAdvView::~ChatAdvView()
{
    Scheduler::instance()->cancel(m_next);
}

void ChatAdvView::buildSet(ViewSet& set)
{
    set.imgvLogo = new ImageView(m_viewContent);
    set.lbDesc = new Label(m_viewContent);
    set.lbDesc->setFont(Font::systemFontOfSize(14));
    set.lbDesc->setTextColor(kTitleColor);
    set.lbSubdesc = new Label(m_viewContent);
    set.lbSubdesc->setFont(Font::systemFontOfSize(12));
    set.lbSubdesc->setTextColor(Qt::black);
    set.btnOperate = new Button(m_viewContent);
    set.btnOperate->titleLabel()->setFont(Font::systemFontOfSize(14));
    set.btnOperate->setTitleColor(Qt::white, Button::State::Normal);
    set.btnOperate->setTitleShadowColor(kButtonShadow, Button::State::Normal);
    const QMarginsF caps = Image::edgeInsets(5, 5, 5, 5);
    set.btnOperate->setBackgroundImage(
        CnHelperViews::resizeSourceWithImageNameWithInsets(QStringLiteral("chat_ad_button.png"), caps),
        Button::State::Normal);
    set.btnOperate->setBackgroundImage(
        CnHelperViews::resizeSourceWithImageNameWithInsets(QStringLiteral("chat_ad_button_press.png"), caps),
        Button::State::Highlighted);
    // Both buttons reach the same slot, which reports the rotation's shown advert rather than the
    // set's own.
    connect(set.btnOperate, &Button::clicked, this, &ChatAdvView::onClickAd);
}

// Puts a set dy points below its shown place (h: parked, −h: gone).
void ChatAdvView::place(ViewSet& set, int dy, int x, int titleY)
{
    set.imgvLogo->setGeometry(12, 6 + dy, 40, 40);
    set.lbDesc->setGeometry(x, titleY + dy, 181, 20);
    set.lbSubdesc->setGeometry(x, 25 + dy, 181, 20);
    set.btnOperate->setGeometry(255, buttonY() + dy, 56, 27);
}

bool ChatAdvView::isParked(const ViewSet& set) const
{
    // A set counts as parked only when its button sits exactly h() below its place; mid-slide
    // neither set does, so shownSet falls back to set 1 and scrollText starts nothing.
    return set.btnOperate->y() == h() + buttonY();
}

const ChatAdvView::ViewSet& ChatAdvView::shownSet() const
{
    return isParked(m_set1) ? m_set2 : m_set1;
}

void ChatAdvView::fill(ViewSet& set, const QVariantMap& advert)
{
    // Raising the generation voids any icon download still running for this set's previous advert.
    ++set.generation;
    const QVariant icon = advert.value(QStringLiteral("icon"));
    set.imgvLogo->setVisible(!isBlank(icon));
    set.x = isBlank(icon) ? kPlainX : kIconX;
    // A built-in advert's icon names a resource image; any other icon is loaded as a URL.
    if (!isBlank(icon) && ChatAdRotation::isBuiltIn(advert))
        set.imgvLogo->setImage(Image::named(icon.toString()));
    else if (!isBlank(icon))
        loadIcon(set, QUrl(icon.toString()));
    const QVariant subdesc = advert.value(QStringLiteral("subdesc"));
    set.lbSubdesc->setVisible(!isBlank(subdesc));
    set.lbSubdesc->setText(isBlank(subdesc) ? QString() : subdesc.toString());
    set.titleY = isBlank(subdesc) ? kTitleYAlone : kTitleYWithSubtitle;
    set.lbDesc->setText(advert.value(QStringLiteral("desc")).toString());
    set.btnOperate->setTitle(advert.value(QStringLiteral("btntext")).toString(), Button::State::Normal);
}

void ChatAdvView::loadIcon(ViewSet& set, const QUrl& url)
{
    set.imgvLogo->setImage(placeholderIcon());
    const int generation = set.generation;
    ViewSet* target = &set;
    // The callback keeps the set's address and the generation it was started for; a download that
    // finishes after a newer fill, or that yields no image, leaves the set unchanged.
    ImageLoader::sharedInstance()->loadImage(url, set.imgvLogo, [target, generation](const QByteArray& bytes) {
        const QImage icon = iconFromBytes(bytes);
        if (target->generation == generation && !icon.isNull())
            target->imgvLogo->setImage(Image(icon));
    });
}

QImage ChatAdvView::iconFromBytes(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The size comes from the reader before decoding, so an icon larger than kMaxIconSide on
    // either side, or one whose size cannot be told, is rejected and the placeholder stays.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxIconSide || size.height() > kMaxIconSide)
        return {};
    return reader.read();
}

// A slide under way stays the only one: started again during it, the bar lets it end, times the advert
// sliding in again (a stop ended its display) and lets the slide's end schedule the next.
void ChatAdvView::startInfoAnimation()
{
    if (!m_rotation.canRotate())
        return;
    const bool wasRunning = m_running;
    m_running = true;
    // With no slide under way a new one starts at once, and scrollText reports its display itself.
    if (!m_sliding) {
        scrollText();
        return;
    }
    const std::optional<QVariantMap> shown = m_rotation.shownAdvert();
    // Only a bar that was stopped reports the start again; for a bar already running this changes
    // nothing.
    if (!wasRunning && shown && !ChatAdRotation::isBuiltIn(*shown))
        AdvManager::sharedInstance()->advShowStartWithType(*shown, AdvManager::AdvSlotShareBar);
}

// The slide under way runs to its end, which then schedules nothing.
void ChatAdvView::stopInfoAnimation()
{
    m_running = false;
    const std::optional<QVariantMap> shown = m_rotation.shownAdvert();
    // At index 0 no slide has started a display yet, so there is nothing to stop.
    if (m_rotation.currentAdIndex() > 0 && shown && !ChatAdRotation::isBuiltIn(*shown))
        AdvManager::sharedInstance()->advShowStopWithType(*shown, AdvManager::AdvSlotShareBar);
    Scheduler::instance()->cancel(m_next);
}

void ChatAdvView::setMarrayAd(const QVariantList& adverts)
{
    m_rotation.setAdverts(adverts);
}

void ChatAdvView::scrollText()
{
    if (m_rotation.adverts().isEmpty())
        return;
    // No parked set means a slide is under way, so nothing starts.
    ViewSet* incoming = isParked(m_set1) ? &m_set1 : isParked(m_set2) ? &m_set2 : nullptr;
    if (!incoming)
        return;
    ViewSet* outgoing = incoming == &m_set1 ? &m_set2 : &m_set1;
    // This slide replaces the scheduled one and any still at its first frame, so one completion schedules.
    Scheduler::instance()->cancel(m_next);
    m_sliding = true;
    const QVariantMap advert = *m_rotation.takeNext();
    fill(*incoming, advert);
    const qint64 interval = ChatAdRotation::intervalMs(advert);
    AdvManager* manager = AdvManager::sharedInstance();
    // A built-in advert is never counted: the slot's display is stopped with no record instead of
    // started.
    if (ChatAdRotation::isBuiltIn(advert))
        manager->advShowStopWithType(std::nullopt, AdvManager::AdvSlotShareBar);
    else
        manager->advShowStartWithType(advert, AdvManager::AdvSlotShareBar);
    const int height = h();
    m_slide = Animation::run(
        this, ChatAdRotation::kSlideMs, QEasingCurve::InOutQuad,
        [this, incoming, outgoing, height](qreal p) {
            // Example: with a bar 50 high at p = 0.5, the incoming set is 25 below its place and
            // the outgoing set is 25 above it.
            place(*incoming, qRound(height * (1 - p)), incoming->x, incoming->titleY);
            place(*outgoing, -qRound(height * p), outgoing->x, outgoing->titleY);
        },
        [this, outgoing, interval] {
            // The outgoing set is parked below rather than left above, so the next slide finds it
            // through isParked.
            place(*outgoing, h(), outgoing->x, outgoing->titleY);
            m_sliding = false;
            // A stop during the slide leaves m_running false, so the slide ends without scheduling
            // another.
            if (m_running)
                m_next = Scheduler::instance()->singleShot(interval, this, [this] { scrollText(); });
        });
}

// The bar counts nothing itself: the host decides what a press does.
void ChatAdvView::onClickAd()
{
    const std::optional<QVariantMap> shown = m_rotation.shownAdvert();
    // With no delegate, or no advert at the shown position, a press does nothing.
    if (ChatAdvClickDelegate* delegate = m_chatClickDele.get(); delegate && shown)
        delegate->chatAdvClick(*shown);
}

} // namespace lantu
