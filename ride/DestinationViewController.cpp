/*
 * Drives the destination-and-time screen of a ride request. viewDidLoad builds, in order, the head
 * panel with the two address fields and the list beneath them, the immediate and scheduled
 * buttons, and the options and notice panels. It then trims those panels to what the client
 * configuration offers, adds the publish button, and finally sets up search, the date picker and
 * the destination table. The event filter turns field focus changes into editing callbacks, list
 * scrolls into closing the keyboard, and taps on the head panel into ending editing.
 * slideHeadPanel moves the list together with the panel, and text-change notices are observed only
 * while the screen is visible.
 */
#include "ride/DestinationViewController.h"

#include "app/AppDelegate.h"
#include "foundation/CnHelper.h"
#include "foundation/CnLoginInfo.h"
#include "foundation/net/CnNetworkEngine.h"
#include "foundation/ui/CnHelperViews.h"
#include "foundation/ui/CnTextField.h"
#include "platform/Analytics.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/map/MapSearch.h"
#include "platform/views/Button.h"
#include "platform/views/Font.h"
#include "platform/views/ImageView.h"
#include "platform/views/KeyboardNotifications.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationBar.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/Screen.h"
#include "platform/views/TableView.h"
#include "platform/views/View.h"
#include "ride/DestinationMemory.h"
#include "ride/PublishOptions.h"
#include "ride/PublishRequest.h"

#include <QImage>
#include <QMouseEvent>

namespace lantu {

namespace {

// The list hangs from the head panel's bottom edge at this height, and the time buttons start 12
// below it.
constexpr int kHeadHeight = 100;
constexpr int kMargin = 12;
constexpr int kContentWidth = 296;
// Each options row is this tall; the full panel is two rows plus a 1-point separator.
constexpr int kPartHeight = 44;
constexpr int kNoticeGap = 20;

Image stretched(const char* name, const QMarginsF& caps)
{
    return CnHelperViews::resizeSourceWithImageNameWithInsets(QString::fromLatin1(name), caps);
}

Label* makeLabel(QWidget* parent, const QRect& frame, const QString& text, qreal points)
{
    auto* label = new Label(parent);
    label->setGeometry(frame);
    label->setFont(Font::systemFontOfSize(points));
    label->setText(text);
    return label;
}

} // namespace

DestinationViewController::DestinationViewController(const QString& fromAddress, int type,
    std::shared_ptr<QVariantList> historyList, const QString& city, const std::optional<QVariantMap>& chooseFromDic)
    : m_fromAddress(fromAddress)
    , m_type(type)
    , m_historyList(historyList ? std::move(historyList) : std::make_shared<QVariantList>())
    , m_city(city)
    , m_chooseFromDic(chooseFromDic)
{
}

// The destination's position belongs to this screen's request only.
DestinationViewController::~DestinationViewController()
{
    Scheduler::instance()->cancelAll(this);
    // The table, picker and alert are detached from this controller first, so any call they make
    // during teardown finds no delegate.
    if (m_destTableView) {
        m_destTableView->setDataSource(nullptr);
        m_destTableView->setDelegate(nullptr);
    }
    if (m_picker)
        m_picker->setDelegate(nullptr);
    if (m_alert)
        m_alert->setDelegate(nullptr);
    NotificationCenter::defaultCenter()->removeObserver(this);
    // orderInfo is returned by reference, so removing the keys changes the shared record itself.
    QVariantMap& record = CnLoginInfo::instance()->orderInfo();
    record.remove(QStringLiteral("tlat"));
    record.remove(QStringLiteral("tlng"));
}

void DestinationViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    // The view is the screen height less the navigation bar; buildNextButton also measures its
    // position from the screen's height.
    resize(Screen::bounds().width(), Screen::bounds().height() - NavigationBar::kHeight);
    setTitleText(Localization::text("终点和时间"));
    navigationItem()->setTitle(Localization::text("终点和时间"));
    setBackButtonItem(Localization::text("返回"));
    buildHeadPanel();
    // The start field can only be filled after buildHeadPanel has created it.
    m_startTextField->setText(m_fromAddress);
    buildTimeButtons();
    // These handlers take the tapped button as an argument; nullptr is passed here because no
    // button was tapped.
    if (m_isDateOrder)
        chooseDateCallTaxi(nullptr);
    else
        chooseImmediatCallTaxi(nullptr);
    m_addStep = PublishOptions::kDefaultStep;
    // Both panels must exist before the configuration is applied, because arrangeOptions deletes
    // and moves their parts.
    buildOptionsPanel();
    buildNoticePanel();
    if (const std::optional<QVariantMap> config = context().clientConfig) {
        setUpOptions(*config);
        arrangeOptions(*config);
        setWarntipView(config->value(QStringLiteral("warntip")));
    } else {
        // Without a configuration, every option row stays, and the hint is set from an empty
        // value.
        setWarntipView(QVariant());
    }
    buildNextButton();
    requestPopularDestinations();
    m_search = new MapSearch(this);
    // A remembered destination is put in the field only outside voice mode, since voice mode hides
    // the head panel.
    if (m_type != PublishRequest::ModeVoice) {
        if (!CnHelper::isEmpty(m_toAddress))
            m_destTextField->setText(m_toAddress);
    } else {
        // layOutVoiceMode checks whether the notice panel still exists, so it runs after the
        // configuration and the hint have been applied.
        layOutVoiceMode();
    }
    initDate();
    createPicker();
    DestinationMemory::convertDestLocation();
    initDestTable();
}

// The head panel: its background and the two address fields; taps beside the destination field close the
// keyboard and the list. The list lies under the panel and moves with it.
void DestinationViewController::buildHeadPanel()
{
    m_headBackView = new QWidget(this);
    m_headBackView->setGeometry(0, 0, width(), kHeadHeight);
    m_headBgView = new ImageView(m_headBackView);
    m_headBgView->setGeometry(m_headBackView->rect());
    // The 7-point caps keep the background's corners from stretching with the panel.
    m_headBgView->setImage(stretched("information_bg", Image::edgeInsets(7, 7, 7, 7)));
    const auto field = [this](int y, const char* placeholder) {
        auto* textField = new CnTextField(QRect(kMargin, y, kContentWidth, 36), m_headBackView);
        textField->setFont(Font::systemFontOfSize(16));
        textField->setPlaceholderText(Localization::text(placeholder));
        // Editing starts with a tap only: the window's activation must not open a list on its own.
        textField->setFocusPolicy(Qt::ClickFocus);
        // Each field's focus changes reach eventFilter, which turns them into begin and end
        // editing.
        textField->installEventFilter(this);
        return textField;
    };
    m_startTextField = field(10, "请输入起始地");
    m_destTextField = field(54, "请输入目的地");
    connect(m_startTextField, &CnTextField::returnPressed, this, [this] { textFieldShouldReturn(m_startTextField); });
    connect(m_destTextField, &CnTextField::returnPressed, this, [this] { textFieldShouldReturn(m_destTextField); });
    // Both the panel and its background are watched, because a tap can land on either; eventFilter
    // maps the point into the panel's coordinates.
    m_headBackView->installEventFilter(this);
    m_headBgView->installEventFilter(this);

    m_destTableView = new TableView(this);
    // The list starts with no height.
    m_destTableView->setGeometry(kMargin, kHeadHeight, kContentWidth, 0);
    m_destTableView->setDataSource(this);
    m_destTableView->setDelegate(this);
    m_destTableView->setStyleSheet(QStringLiteral("background: white;"));
    m_destTableView->installEventFilter(this);
}

void DestinationViewController::buildTimeButtons()
{
    const int y = kHeadHeight + 12;
    m_immediateCallBtn = new Button(this);
    // The two time buttons split the 296-point content width into two halves of 148, side by side.
    m_immediateCallBtn->setGeometry(kMargin, y, kContentWidth / 2, 40);
    m_immediateCallBtn->setTitle(Localization::text("立即用车"), Button::State::Normal);
    m_dateCallBtn = new Button(this);
    m_dateCallBtn->setGeometry(kMargin + kContentWidth / 2, y, kContentWidth / 2, 40);
    m_dateCallBtn->setTitle(Localization::text("预约用车"), Button::State::Normal);
    for (Button* button : { m_immediateCallBtn.data(), m_dateCallBtn.data() })
        button->titleLabel()->setFont(Font::boldSystemFontOfSize(15));
    connect(m_immediateCallBtn, &Button::clicked, this, [this] { chooseImmediatCallTaxi(m_immediateCallBtn); });
    connect(m_dateCallBtn, &Button::clicked, this, [this] { chooseDateCallTaxi(m_dateCallBtn); });
}

// The options panel as laid out: the tip part, a separator and the carpool part.
void DestinationViewController::buildOptionsPanel()
{
    m_configPannel = new QWidget(this);
    // The panel is 44 + 1 + 44 = 89 points tall and starts at y 166, which is 66 below the head
    // panel's top.
    m_configPannel->setGeometry(kMargin, kHeadHeight + 66, kContentWidth, 2 * kPartHeight + 1);
    m_configPannelBg = new ImageView(m_configPannel);
    m_configPannelBg->setGeometry(m_configPannel->rect());
    m_configPannelBg->setImage(stretched("information_bg", Image::edgeInsets(7, 7, 7, 7)));

    m_pricePannel = new QWidget(m_configPannel);
    m_pricePannel->setGeometry(0, 0, kContentWidth, kPartHeight);
    makeLabel(m_pricePannel, QRect(kMargin, 0, 50, kPartHeight), Localization::text("小费"), 16);
    m_tipsLabel = makeLabel(m_pricePannel, QRect(62, 0, 110, kPartHeight), PublishOptions::tipText(0), 20);
    m_tipsLabel->setTextColor(QColor(92, 162, 6));
    m_cancelTwo = new Button(m_pricePannel);
    // The reset button sits over the tip label and starts hidden.
    m_cancelTwo->setGeometry(100, 12, 20, 20);
    m_cancelTwo->setImage(Image::named(QStringLiteral("dest_tip_reset")), Button::State::Normal);
    m_cancelTwo->hide();
    connect(m_cancelTwo, &Button::clicked, this, &DestinationViewController::resetButtonPressed);
    m_moneyButton = new Button(m_pricePannel);
    m_moneyButton->setGeometry(200, 7, 84, 30);
    m_moneyButton->setTitle(Localization::text("加小费"), Button::State::Normal);
    m_moneyButton->titleLabel()->setFont(Font::boldSystemFontOfSize(14));
    m_moneyButton->setTitleColor(QColor(92, 162, 6), Button::State::Normal);
    connect(m_moneyButton, &Button::clicked, this, &DestinationViewController::addTipsPressed);

    m_sepratorView = new ImageView(m_configPannel);
    m_sepratorView->setGeometry(kMargin, kPartHeight, kContentWidth - 2 * kMargin, 1);
    // The separator's picture is a single grey pixel made in code rather than loaded from a file.
    QImage line(1, 1, QImage::Format_RGB32);
    line.fill(QColor(216, 216, 216));
    m_sepratorView->setImage(Image(line));

    m_pinPannel = new QWidget(m_configPannel);
    // The carpool part is inset by kMargin and starts just under the separator, at y 45.
    m_pinPannel->setGeometry(kMargin, kPartHeight + 1, kContentWidth - kMargin, kPartHeight);
    makeLabel(m_pinPannel, QRect(0, 0, 150, kPartHeight), Localization::text("是否愿意拼车"), 16);
}

void DestinationViewController::buildNoticePanel()
{
    const QRect options = m_configPannel->geometry();
    m_noticePannel = new QWidget(this);
    // bottom()+1 is the options panel's lower edge, so with both parts present the notice starts
    // at 166 + 89 + 20 = 275.
    m_noticePannel->setGeometry(kMargin, options.bottom() + 1 + kNoticeGap, kContentWidth, 40);
    m_noticeBg = new ImageView(m_noticePannel);
    m_noticeBg->setGeometry(m_noticePannel->rect());
    m_noticeIcon = new ImageView(Image::named(QStringLiteral("dest_ico_notice")), m_noticePannel);
    m_noticeIcon->setGeometry(10, 10, 20, 20);
    m_noticeLabel = makeLabel(m_noticePannel, QRect(38, 5, kContentWidth - 48, 30), QString(), 16);
    m_noticeLabel->setNumberOfLines(0);
}

void DestinationViewController::buildNextButton()
{
    m_nextButton = new Button(this);
    // The button is placed from the screen's bottom, not the view's, at kNextButtonFromBottom.
    m_nextButton->setGeometry(kMargin, Screen::bounds().height() - kNextButtonFromBottom, kContentWidth, 40);
    m_nextButton->setTitle(Localization::text("发布打车"), Button::State::Normal);
    m_nextButton->setTitleColor(QColor(43, 74, 16), Button::State::Normal);
    m_nextButton->titleLabel()->setFont(Font::boldSystemFontOfSize(17));
    m_nextButton->titleLabel()->setShadowOffset({ 0, 1 });
    const QMarginsF caps = Image::edgeInsets(2, 7, 2, 7);
    m_nextButton->setBackgroundImage(stretched("dest_button_green.png", caps), Button::State::Normal);
    m_nextButton->setBackgroundImage(stretched("dest_button_green_press.png", caps), Button::State::Highlighted);
    const QColor shadow(205, 240, 119);
    m_nextButton->setTitleShadowColor(shadow, Button::State::Normal);
    m_nextButton->setTitleShadowColor(shadow, Button::State::Highlighted);
    connect(m_nextButton, &Button::clicked, this, [this] { gotoNext(m_nextButton); });
}

// Which options the configuration offers; the hint panel closes up under what is left.
void DestinationViewController::arrangeOptions(const QVariantMap& clientConfig)
{
    // shrinkTo fits the background and the panel to the one remaining part, then moves the notice
    // 20 below the new bottom; with only the tip part, the notice ends up at 166 + 44 + 20 = 230.
    const auto shrinkTo = [this](QWidget* part) {
        m_configPannelBg->setGeometry(part->geometry());
        m_configPannel->resize(m_configPannel->width(), part->geometry().bottom() + 1);
        m_noticePannel->move(m_noticePannel->x(), m_configPannel->geometry().bottom() + 1 + kNoticeGap);
    };
    switch (PublishOptions::layout(clientConfig)) {
    case PublishOptions::Layout::TipAndCarpool:
        break;
    case PublishOptions::Layout::TipOnly:
        // Deleting through QPointer members leaves them null, which moveControlsBy and the other
        // null checks rely on.
        delete m_pinPannel;
        delete m_sepratorView;
        shrinkTo(m_pricePannel);
        break;
    case PublishOptions::Layout::CarpoolOnly:
        delete m_pricePannel;
        delete m_sepratorView;
        // The carpool part moves up into the first row before the panel shrinks to fit it.
        m_pinPannel->move(kMargin, 0);
        shrinkTo(m_pinPannel);
        break;
    case PublishOptions::Layout::None:
        // The notice takes the options panel's position before that panel is deleted, since the
        // position is read from it.
        m_noticePannel->move(m_noticePannel->x(), m_configPannel->y());
        delete m_configPannel;
        break;
    }
}

// A spoken request names no addresses: the fields go and the controls below rise into their place; without
// a hint, a picture tells how to speak.
void DestinationViewController::layOutVoiceMode()
{
    setTitleText(Localization::text("用车时间"));
    navigationItem()->setTitle(Localization::text("用车时间"));
    if (!m_noticePannel) {
        const Image picture = Image::named(QStringLiteral("bottom_bg"));
        m_bottomImgView = new ImageView(picture, this);
        m_bottomImgView->setGeometry(QRect(QPoint(34, 235), picture.size().toSize()));
        const QStringList lines { Localization::text("简短清晰的语音，更容易被司机抢单"),
            Localization::text("如果环境较嘈杂，推荐使用文字打车") };
        for (int i = 0; i < lines.size(); ++i) {
            Label* line
                = makeLabel(m_bottomImgView, QRect(0, 14 + 24 * i, m_bottomImgView->width(), 20), lines.at(i), 14);
            line->setTextAlignment(Qt::AlignCenter);
            line->setTextColor(QColor::fromRgbF(0.578f, 0.578f, 0.578f));
            line->setShadowColor(Qt::white);
            line->setShadowOffset({ 0, 1 });
        }
    }
    m_headBackView->hide();
    // Everything below rises by the head panel's 100 points; controls already deleted are skipped.
    moveControlsBy(-m_headBackView->height());
}

void DestinationViewController::moveControlsBy(int dy)
{
    for (QWidget* control : { static_cast<QWidget*>(m_immediateCallBtn), static_cast<QWidget*>(m_dateCallBtn),
             static_cast<QWidget*>(m_configPannel), static_cast<QWidget*>(m_noticePannel) }) {
        if (control)
            control->move(control->x(), control->y() + dy);
    }
}

void DestinationViewController::slideHeadPanel(int y, qint64 durationMs)
{
    const int from = m_headBackView->y();
    // Each frame moves the panel and the list together, with the list kHeadHeight below the panel,
    // and refits the list; for example, sliding from -60 to 0 puts the panel at -30 and the list
    // at 70 halfway through.
    m_headSlide = Animation::run(this, durationMs, QEasingCurve::InOutQuad, [this, from, y](qreal progress) {
        const int at = from + qRound((y - from) * progress);
        m_headBackView->move(m_headBackView->x(), at);
        m_destTableView->move(kMargin, at + kHeadHeight);
        fitListToRows();
    });
}

DestinationViewController::AppContext DestinationViewController::context() const
{
    // An injected source replaces the app delegate entirely, for both the configuration and the
    // way home.
    if (m_contextSource)
        return m_contextSource();
    AppContext context;
    if (AppDelegate* delegate = AppDelegate::sharedDelegate()) {
        // An empty configuration is left unset, so viewDidLoad treats it the same as no
        // configuration.
        if (!delegate->clientConfig().isEmpty())
            context.clientConfig = delegate->clientConfig();
        context.gotoHomeView = [delegate] { delegate->gotoHomeView(); };
    }
    return context;
}

// The screen keeps one alert of its own open at a time.
void DestinationViewController::showAlert(AlertView* alert)
{
    if (m_alert && m_alert != alert) {
        // The old alert's delegate is cleared before the dismissal, so the dismissal cannot call
        // back into this screen.
        m_alert->setDelegate(nullptr);
        m_alert->dismissWithClickedButtonIndexAnimated(-1, false);
    }
    m_alert = alert;
    alert->show();
}

// The list and the search answer only while the screen is up; typing reaches it only then too.
void DestinationViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    reloadList();
    // A location edit from an earlier visit does not carry over into this one.
    m_isEditFromLocation = false;
    NotificationCenter* center = NotificationCenter::defaultCenter();
    // These observers are added here and removed by name in viewWillDisappear, so the two hooks
    // must stay paired.
    center->addObserver(this, KeyboardNotifications::kTextDidChangeNotification,
        [this](const Notification& notification) { textFieldDidChange(notification); });
    center->addObserver(this, KeyboardNotifications::kTextDidChangeNotification,
        [this](const Notification& notification) { textfieldValueChanged(notification); });
    Analytics::instance()->beginLogPageView(kPageName);
}

void DestinationViewController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    // Searches still under way answer no one once the screen is covered.
    ++m_geocodeSequence;
    ++m_suggestionSequence;
    m_isEditFromLocation = false;
    // Only the text-change observers are removed here; any others stay until the destructor
    // removes them all.
    NotificationCenter::defaultCenter()->removeObserver(this, KeyboardNotifications::kTextDidChangeNotification);
    Analytics::instance()->endLogPageView(kPageName);
}

void DestinationViewController::orderDidFinished()
{
    // Nothing happens when there is no app delegate to go home through.
    if (const std::function<void()> gotoHomeView = context().gotoHomeView)
        gotoHomeView();
}

void DestinationViewController::hideKeyBoard()
{
    m_startTextField->clearFocus();
    m_destTextField->clearFocus();
}

// A tap on the head panel beside the destination field closes the keyboard and the list.
void DestinationViewController::backgroundTaped(const QPoint& pointInHeadPanel)
{
    // Taps on the destination field itself belong to the field; any other point in the panel ends
    // the editing.
    if (m_destTextField->geometry().contains(pointInHeadPanel))
        return;
    hideKeyBoard();
    slideHeadPanel(0, kPanelReturnMs);
    showListTable(false, true);
}

// Publishing while the list is open ends the editing as a chosen row does: the fields give up the focus,
// the head panel comes back and the list goes.
void DestinationViewController::endListEditing()
{
    // A hidden list means no list editing is going on, so there is nothing to undo.
    if (m_destTableView->isHidden())
        return;
    hideKeyBoard();
    slideHeadPanel(0, kPanelReturnMs);
    showListTable(false, true);
}

bool DestinationViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_startTextField.data() || watched == m_destTextField.data()) {
        // The cast holds because only the two CnTextFields pass this test.
        auto* field = static_cast<CnTextField*>(watched);
        if (event->type() == QEvent::FocusIn)
            textFieldDidBeginEditing(field);
        else if (event->type() == QEvent::FocusOut)
            textFieldDidEndEditing(field);
    } else if (watched == m_destTableView.data()) {
        // The list scrolls: a wheel turn or a drag.
        const bool dragging = event->type() == QEvent::MouseMove
            && static_cast<QMouseEvent*>(event)->buttons().testFlag(Qt::LeftButton);
        // Scrolling closes the keyboard but leaves the list open.
        if (event->type() == QEvent::Wheel || dragging)
            hideKeyBoard();
    } else if ((watched == m_headBackView.data() || watched == m_headBgView.data())
        && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The point is mapped into the head panel's coordinates, the same ones as the destination
        // field's geometry that backgroundTaped compares against.
        backgroundTaped(static_cast<QWidget*>(watched)->mapTo(m_headBackView, mouse->position().toPoint()));
    }
    // Nothing is consumed here; the base class decides whether the event goes on.
    return BaseViewController::eventFilter(watched, event);
}

} // namespace lantu
