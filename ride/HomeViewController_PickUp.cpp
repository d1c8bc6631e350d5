#include "ride/HomeViewController.h"

#include "app/NewLoginViewController.h"
#include "foundation/net/CnNetworkEngine.h"
#include "foundation/net/GaoDeRequest.h"
#include "foundation/ui/CnHelperViews.h"
#include "foundation/ui/CnTextField.h"
#include "foundation/ui/PanButtonView.h"
#include "platform/Analytics.h"
#include "platform/NotificationCenter.h"
#include "platform/map/MapSearch.h"
#include "platform/views/ActivityIndicatorView.h"
#include "platform/views/Font.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Screen.h"
#include "platform/views/View.h"
#include "ride/AddressTooltipGeometry.h"
#include "ride/HomeScreenRules.h"
#include "ride/MagicFromAddr.h"
#include "ride/PickUpWebAsker.h"
#include "ride/SearchPanelRules.h"

#include <QtMath>

namespace lantu {

namespace {

constexpr qreal kTooltipAlpha = 0.8;
constexpr int kTooltipAbovePin = 44;
const QSizeF kStartLabelBox(245, 30);
const QSizeF kResizeBox(400, 30);

Image tooltipHalf(const char* name, const QMarginsF& caps)
{
    return CnHelperViews::resizeSourceWithImageNameWithInsets(QString::fromLatin1(name), caps);
}

QRect between(const QRect& from, const QRect& to, qreal progress)
{
    const auto mix = [progress](int a, int b) { return a + qRound((b - a) * progress); };
    return QRect(
        mix(from.x(), to.x()), mix(from.y(), to.y()), mix(from.width(), to.width()), mix(from.height(), to.height()));
}

} // namespace

void HomeViewController::initFromView()
{
    if (m_ctfFrom)
        return;
    m_holderView->move(0, Screen::bounds().height() - m_holderView->height());
    m_ctfFrom = new CnTextField(QRect(65, 12, 188, 38),
        { .bgImg = QString(), .dleft = 33, .dright = 0, .dtop = 9, .dbuttom = 9 }, m_holderView);
    m_ctfFrom->setBackground(Image());
    m_ctfFrom->setFont(Font::systemFontOfSize(15));
    // Only a tap gives the field the keyboard: a window coming up does not hand it the focus.
    m_ctfFrom->setFocusPolicy(Qt::ClickFocus);
    m_ctfFrom->setPlaceholderText(kEnterPickUpText);
    m_ctfFrom->installEventFilter(this);
    connect(m_ctfFrom, &CnTextField::returnPressed, this, &HomeViewController::textFieldShouldReturn);
    m_imgvFrom = new ImageView(Image::named(QStringLiteral("ico_from_here.png")), m_holderView);
    m_imgvFrom->setGeometry(67, 21, 17, 20);
    m_imgvFrom->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_editContainer->raise();
    keepFromTextOffTheEditIcon();
}

// The edit icon lies over the field's right end: while it shows, an address that would reach it ends with an
// ellipsis a little before it.
void HomeViewController::keepFromTextOffTheEditIcon()
{
    constexpr int kGap = 4;
    const int fieldRight = m_ctfFrom->x() + m_ctfFrom->width();
    const int iconLeft = m_editContainer->x() + m_imgvEdit->x();
    m_ctfFrom->setTrailingOverlayWidth(m_editContainer->isHidden() ? 0 : fieldRight - iconLeft + kGap);
}

void HomeViewController::initSearchTip()
{
    if (m_startLabel)
        return;
    m_headContainer->setMaxMoveX(60);
    m_headContainer->setDelegate(this);
    m_imgvToolTipLeft = new ImageView(m_headContainer);
    m_imgvToolTipRigth = new ImageView(m_headContainer);
    for (ImageView* half : { m_imgvToolTipLeft.data(), m_imgvToolTipRigth.data() }) {
        half->setAttribute(Qt::WA_TransparentForMouseEvents);
        View::setAlpha(half, kTooltipAlpha);
    }
    setTooltipBackgrounds(false);
    auto* icon = new ImageView(Image::named(QStringLiteral("tooltip_ico_search.png")), m_headContainer);
    icon->setGeometry(12, 9, 16, 16);
    auto* divider = new ImageView(Image::named(QStringLiteral("tooltip_line.png")), m_headContainer);
    divider->setGeometry(37, 9, 1, 16);
    m_activityIndicatorLoading = new ActivityIndicatorView(ActivityIndicatorView::Style::White, m_headContainer);
    View::setTag(m_activityIndicatorLoading, kSpinnerTag);
    m_activityIndicatorLoading->setGeometry(48, 11, 10, 10);
    m_activityIndicatorLoading->startAnimating();
    m_startLabel = new Label(m_headContainer);
    m_startLabel->setNumberOfLines(0);
    m_startLabel->setFont(Font::systemFontOfSize(14));
    m_startLabel->setTextColor(Qt::white);
    m_startLabel->setText(kFetchingText);
    const QSizeF size = CnHelperViews::getAutoSizeConstraintFont(kFetchingText, kStartLabelBox, m_startLabel->font());
    m_startLabel->setGeometry(QRectF(QPointF(AddressTooltipGeometry::kLoadingLabelX, 7), size).toAlignedRect());
    auto* arrow = new ImageView(Image::named(QStringLiteral("tooltip_arrow.png")), m_headContainer);
    View::setTag(arrow, kArrowTag);
    for (QWidget* view : { static_cast<QWidget*>(icon), static_cast<QWidget*>(divider), static_cast<QWidget*>(arrow) })
        view->setAttribute(Qt::WA_TransparentForMouseEvents);
    autoSetLabWidthForLabAnimation(m_startLabel, false);
    m_headContainer->move(m_headContainer->x(), m_pinView->y() - kTooltipAbovePin);
    m_ctfFrom->setPlaceholderText(kFetchingAddressText);
    m_headContainer->hide();
    setPinVisible(false);
}

void HomeViewController::setTooltipBackgrounds(bool pressed)
{
    m_imgvToolTipLeft->setImage(
        tooltipHalf(pressed ? "tooltip_bg_left_press.png" : "tooltip_bg_left.png", Image::edgeInsets(18, 5, 18, 14)));
    m_imgvToolTipRigth->setImage(
        tooltipHalf(pressed ? "tooltip_bg_right_press.png" : "tooltip_bg_right.png", Image::edgeInsets(18, 1, 18, 4)));
}

// Sizes the tooltip to its text (the spinner runs while it fetches) and keeps it centred over the pin; the
// spinner starts or stops at once, the frames move over 0.3 seconds when animated.
void HomeViewController::autoSetLabWidthForLabAnimation(Label* label, bool animated)
{
    if (!label)
        return;
    const bool loading = label->text() == kFetchingText;
    // Whole points, so that the text, the arrow and the halves meet without a gap.
    const qreal textWidth
        = qCeil(CnHelperViews::getAutoSizeConstraintFont(label->text(), kResizeBox, label->font()).width());
    const AddressTooltipGeometry geometry = AddressTooltipGeometry::sizedTo(textWidth, loading);
    if (loading)
        m_activityIndicatorLoading->startAnimating();
    else
        m_activityIndicatorLoading->stopAnimating();
    QWidget* arrow = View::viewWithTag(m_headContainer, kArrowTag);
    const int width = qRound(geometry.width);
    const int height = m_headContainer->height();
    const int leftWidth = qRound(geometry.leftWidth);
    const QList<QPair<QWidget*, QRect>> targets {
        { label, QRect(qRound(geometry.labelX), label->y(), qRound(geometry.labelWidth), label->height()) },
        { arrow, QRect(qRound(geometry.arrowX), 12, 7, 10) },
        { m_headContainer, QRect((Screen::bounds().width() - width) / 2, m_headContainer->y(), width, height) },
        { m_imgvToolTipLeft, QRect(0, 0, leftWidth, height) },
        { m_imgvToolTipRigth, QRect(leftWidth, 0, width - leftWidth, height) },
    };
    QList<QRect> starts;
    for (const auto& [view, target] : targets)
        starts.append(view ? view->geometry() : target);
    m_tooltipResize = Animation::run(
        this, animated ? kTooltipResizeMs : 0, QEasingCurve::InOutQuad, [targets, starts](qreal progress) {
            for (qsizetype i = 0; i < targets.size(); ++i) {
                if (QWidget* view = targets.at(i).first)
                    view->setGeometry(between(starts.at(i), targets.at(i).second, progress));
            }
        });
}

void HomeViewController::setStartLabelText(const QString& text)
{
    if (m_ctfFrom->text().isEmpty())
        m_isUpdateLocation = true;
    QString tooltip;
    if (text == kFetchingAddressText || text == kEnterPickUpText) {
        m_ctfFrom->setPlaceholderText(text);
        m_ctfFrom->clear();
        tooltip = text == kFetchingAddressText ? kFetchingText : kSearchPickUpText;
    } else {
        m_ctfFrom->setText(text);
        // A long address reads from its start, as a field not being edited shows it.
        m_ctfFrom->setCursorPosition(0);
        m_ctfFrom->setPlaceholderText(kEnterPickUpText);
        tooltip = text.isEmpty() ? kSearchPickUpText : text;
    }
    // The tooltip is made after the first text is set at load; it starts with its own.
    if (!m_startLabel)
        return;
    m_startLabel->setText(tooltip);
    autoSetLabWidthForLabAnimation(m_startLabel, true);
}

// The lookup of the pick-up point: a remembered name within 150 metres shows at once; the map kit and the
// web service are both asked, and PickUpResolution decides what their answers show.
void HomeViewController::queryLocationInfo(const QGeoCoordinate& coordinate)
{
    m_coordinate = coordinate;
    if (m_isQueryLocation == 0) {
        m_isQueryLocation = 1;
        m_isUpdateLocation = true;
        return;
    }
    if (m_ctfFrom->text().isEmpty())
        m_isUpdateLocation = true;
    const std::optional<QString> name
        = MagicFromAddr::defaultInstance()->getMagicAddrWithLng(coordinate.latitude(), coordinate.longitude());
    const quint64 lookup = m_resolution->lookupStarted(name);
    m_chooseFromDic.reset();
    searchReverseGeocode(coordinate);
    askWebService(coordinate, lookup);
}

void HomeViewController::searchReverseGeocode(const QGeoCoordinate& coordinate)
{
    m_resolution->searchReverseGeocode(coordinate);
}

// Every attempt asks through a new search service: the requests of the old one end with it.
bool HomeViewController::issueReverseGeocode(const QGeoCoordinate& point, quint64 lookup)
{
    delete m_search.data();
    m_search = new MapSearch(this);
    // A failed request counts as an answer without anything in it.
    return m_search->reverseGeocode(point, this,
        { .result = [this, lookup](const ReverseGeocodeResult& result) { onGetReverseGeoCodeResult(lookup, result); },
            .error = [this, lookup](const Error&) { onGetReverseGeoCodeResult(lookup, ReverseGeocodeResult()); } });
}

void HomeViewController::onGetReverseGeoCodeResult(quint64 lookup, const ReverseGeocodeResult& result)
{
    m_resolution->mapAnswered(lookup, result, MagicFromAddr::defaultInstance()->hasGotMagicAddr());
}

// The web service reads WGS-84: the map coordinate goes back by the offsets of the last fix.
void HomeViewController::askWebService(const QGeoCoordinate& point, quint64 lookup)
{
    auto* asker = new PickUpWebAsker(
        lookup,
        [this](quint64 answered, const std::optional<QVariant>& answer) {
            if (answer)
                m_resolution->webAnswered(answered, *answer, MagicFromAddr::defaultInstance()->hasGotMagicAddr());
            else
                m_resolution->webFailedToAnswer(answered);
        },
        this);
    GaoDeRequest* request = CnNetworkEngine::sharedInstance()->reverseCodeForGaodeWithLatDelegate(
        point.longitude() + m_position.offsetLng(), point.latitude() + m_position.offsetLat(), asker);
    // A request still under way when the screen goes ends with its asker.
    if (request)
        request->setParent(asker);
}

void HomeViewController::startPanOnButton()
{
    setTooltipBackgrounds(true);
}

void HomeViewController::endPanOnButton()
{
    setTooltipBackgrounds(false);
    Analytics::instance()->event(QStringLiteral("AddrLabelPressed"));
    showSearchView(SearchPanelRules::kPickUpSlot);
}

void HomeViewController::canclePanOnButton()
{
    setTooltipBackgrounds(false);
}

void HomeViewController::textFieldShouldBeginEditing()
{
    Analytics::instance()->event(QStringLiteral("FromEdited"));
}

// A long text is not covered by the edit button.
void HomeViewController::textFieldDidEndEditing()
{
    const qreal width = CnHelperViews::getAutoSizeFont(m_ctfFrom->text(), m_ctfFrom->font()).width();
    m_editContainer->setVisible(HomeScreenRules::showsEditButton(width));
    keepFromTextOffTheEditIcon();
}

void HomeViewController::textFieldShouldReturn()
{
    m_ctfFrom->clearFocus();
}

void HomeViewController::textfieldValueChanged(const Notification& notification)
{
    if (notification.object == m_ctfFrom.data())
        m_isUpdateLocation = false;
}

void HomeViewController::gotoLogin(QObject* sender)
{
    m_ctfFrom->clearFocus();
    Analytics::instance()->event(sender ? QStringLiteral("LoginBtnPressed") : QStringLiteral("LoginForced"));
    auto* navigation = new NavigationController(new NewLoginViewController);
    presentViewControllerAnimatedCompletion(navigation, true);
    if (!navigation->presentingViewController())
        delete navigation;
}

} // namespace lantu
