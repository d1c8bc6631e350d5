/*
 * Builds and runs the address search panel. The constructor lays out the header for its type, the
 * result table and the tip. show() makes a fresh map search and starts watching text changes;
 * hideSearch() undoes both, clears the field and the rows, and tells the delegate. Each text
 * change goes through m_rules, which numbers the keyword so that only the latest search's answer
 * reaches showRows. The city picker and its bar are built on first use and are slid in and out by
 * one animation.
 */
#include "ride/CnSearchView.h"

#include "foundation/CnHelper.h"
#include "foundation/CnLoginInfo.h"
#include "foundation/ui/CnHelperViews.h"
#include "foundation/ui/CnTextField.h"
#include "foundation/ui/CnToastView.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/map/MapSearch.h"
#include "platform/views/Button.h"
#include "platform/views/Font.h"
#include "platform/views/Image.h"
#include "platform/views/ImageView.h"
#include "platform/views/KeyboardNotifications.h"
#include "platform/views/Label.h"
#include "platform/views/PickerView.h"
#include "platform/views/Screen.h"
#include "platform/views/TableView.h"
#include "platform/views/Window.h"
#include "ride/SearchLocationTableViewCell.h"

#include <QEvent>

namespace lantu {

namespace {

// Takes insets in the order top, left, bottom, right, while QMarginsF takes left, top, right,
// bottom, so the arguments are reordered here.
Image stretched(const char* name, qreal top, qreal left, qreal bottom, qreal right)
{
    return CnHelperViews::resizeSourceWithImageNameWithInsets(
        QString::fromLatin1(name), QMarginsF(left, top, right, bottom));
}

// Header buttons share a 15-point title and background images stretched with 5-point left and
// right caps, for both the normal and the pressed state.
Button* headerButton(QWidget* parent, const QRect& frame, const QString& title, const char* normal, const char* pressed)
{
    auto* button = new Button(parent);
    button->setGeometry(frame);
    button->titleLabel()->setFont(Font::systemFontOfSize(15));
    button->setTitle(title, Button::State::Normal);
    button->setBackgroundImage(stretched(normal, 0, 5, 0, 5), Button::State::Normal);
    button->setBackgroundImage(stretched(pressed, 0, 5, 0, 5), Button::State::Highlighted);
    return button;
}

} // namespace

// The type and the tip flag are stored in the initializer list because initView reads both, to
// choose the header and to set the tip's visibility.
CnSearchView::CnSearchView(const QRect& frame, bool showCity, bool showTip, int type, QWidget* parent)
    : QWidget(parent)
    , m_searchType(type)
    , m_showQuickTip(showTip)
{
    setGeometry(frame);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    setPalette(colours);
    initView(showCity);
}

CnSearchView::~CnSearchView()
{
    // Stops notifications and clears the table and picker delegates before the child widgets are
    // destroyed.
    NotificationCenter::defaultCenter()->removeObserver(this);
    if (m_pickvCity)
        m_pickvCity->setDelegate(nullptr);
    if (m_tbvLocation) {
        m_tbvLocation->setDataSource(nullptr);
        m_tbvLocation->setDelegate(nullptr);
    }
}

void CnSearchView::initView(bool showCity)
{
    // From system version 7 the header is 20 points taller: 65 high with its controls at y 26,
    // otherwise 45 high with controls at y 6.
    const bool seven = CnHelper::getDeviceSystemVersion() >= 7;
    const int headerHeight = seven ? 65 : 45;
    const int y0 = seven ? 26 : 6;
    m_selIndex = 0;
    auto* header = new ImageView(stretched("search_bg64.png", 0, 5, 0, 5), this);
    header->setGeometry(0, 0, width(), headerHeight);
    // A type that matches neither constant gets no header controls, so m_ctfKey stays null and
    // every later use of it is guarded.
    if (m_searchType == SearchPanelRules::kPickUpType)
        initPickUpHeader(showCity, y0);
    else if (m_searchType == SearchPanelRules::kQuickCallType)
        initQuickCallHeader(y0);
    if (m_ctfKey) {
        m_ctfKey->setFont(Font::systemFontOfSize(m_searchType == SearchPanelRules::kPickUpType ? 18 : 15));
        QPalette text = m_ctfKey->palette();
        text.setColor(QPalette::Text, QColor::fromRgbF(0.262, 0.262, 0.262));
        m_ctfKey->setPalette(text);
        // With the filter installed, focusing the field can close the city picker; see
        // eventFilter.
        m_ctfKey->installEventFilter(this);
        // Return only ends editing; searches start from the text-change notification, not from
        // this key.
        connect(m_ctfKey, &QLineEdit::returnPressed, m_ctfKey, [this] { m_ctfKey->clearFocus(); });
    }
    auto* line = new ImageView(stretched("search_line", 0, 3, 0, 3), this);
    line->setGeometry(0, headerHeight, width(), 1);
    m_tbvLocation = new TableView(this);
    // The table fills the space under the header and its 1-point line; for example, a 480-high
    // panel with a 65-point header gives a table 414 high.
    m_tbvLocation->setGeometry(0, headerHeight + 1, width(), height() - headerHeight - 1);
    m_tbvLocation->setDataSource(this);
    m_tbvLocation->setDelegate(this);
    m_tbvLocation->installEventFilter(this);
    initTip(headerHeight + 1);
}

void CnSearchView::initPickUpHeader(bool showCity, int y0)
{
    // With the city button the text starts 78 points in, which leaves room for the 64-wide button
    // placed at x 11 (it ends at 75).
    const CnTextField::Look look {
        .bgImg = QStringLiteral("search_input"), .dleft = showCity ? 78.0 : 8.0, .dright = 3.5, .dtop = 5, .dbuttom = 5
    };
    m_ctfKey = new CnTextField(QRect(8, y0, 240, 33), look, this);
    m_ctfKey->setPlaceholderText(Localization::text("搜索并选择起点"));
    if (showCity) {
        m_btnCity = new Button(this);
        m_btnCity->setGeometry(11, y0 + 3, 64, 26);
        m_btnCity->setBackgroundImage(stretched("search_city_btn", 10, 13, 10, 13), Button::State::Normal);
        m_btnCity->setBackgroundImage(stretched("search_city_btn_press", 10, 13, 10, 13), Button::State::Highlighted);
        auto* arrow = new ImageView(Image::named(QStringLiteral("search_city_arrow")), m_btnCity);
        // The arrow sits 15 points in from the button's right edge: 64 − 15 = 49.
        arrow->setGeometry(64 - 15, 9, 10, 8);
        // The arrow and the label let mouse events through, so a tap anywhere on the button opens
        // the picker.
        arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_lbCity = new Label(m_btnCity);
        m_lbCity->setGeometry(5, 2, 50, 20);
        m_lbCity->setFont(Font::systemFontOfSize(15));
        m_lbCity->setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(m_btnCity, &Button::clicked, this, [this] { showCityList(); });
    }
    // In pick-up mode this member is the cancel button; the quick-call header uses the same member
    // for its confirm button.
    m_btnCancle
        = headerButton(this, QRect(260, y0, 50, 32), Localization::text("取消"), "search_btn", "search_btn_press");
    m_btnCancle->setTitleColor(Qt::black, Button::State::Normal);
    m_btnCancle->setTitleShadowColor(Qt::white, Button::State::Normal);
    connect(m_btnCancle, &Button::clicked, this, [this] { hideSearch(); });
}

void CnSearchView::initQuickCallHeader(int y0)
{
    m_btnBack = headerButton(
        this, QRect(10, y0, 50, 32), Localization::text("返回"), "search1_btn_normal", "search1_btn_press");
    m_btnBack->setTitleColor(Qt::darkGray, Button::State::Normal);
    m_btnBack->setTitleShadowColor(Qt::white, Button::State::Normal);
    connect(m_btnBack, &Button::clicked, this, [this] { hideSearch(); });
    const CnTextField::Look look {
        .bgImg = QStringLiteral("search_input"), .dleft = 8, .dright = 3.5, .dtop = 6, .dbuttom = 4
    };
    m_ctfKey = new CnTextField(QRect(70, y0, 180, 33), look, this);
    m_btnCancle = headerButton(
        this, QRect(260, y0, 50, 32), Localization::text("确定"), "search1_btn_ok.png", "search1_btn_ok_press.png");
    m_btnCancle->setTitleColor(Qt::black, Button::State::Normal);
    m_btnCancle->setTitleShadowColor(QColor::fromRgbF(0.793, 0.883, 0.430), Button::State::Normal);
    connect(m_btnCancle, &Button::clicked, this, [this] { finishSelectNoCity(); });
}

void CnSearchView::initTip(int top)
{
    m_viewTip = new QWidget(this);
    m_viewTip->setGeometry(0, top, width(), 55);
    auto* background = new ImageView(stretched("search_tip_bg", 15, 5, 15, 5), m_viewTip);
    background->setGeometry(0, 0, width(), 55);
    const Image icon = Image::named(QStringLiteral("ico_prompt"));
    auto* prompt = new ImageView(icon, m_viewTip);
    // The icon keeps its own size at 10,15, and the label starts 11 points after the icon's right
    // edge.
    prompt->setGeometry(QRectF(QPointF(10, 15), icon.size()).toAlignedRect());
    m_lbTip = new Label(m_viewTip);
    m_lbTip->setGeometry(prompt->geometry().right() + 11, 10, width() - 40, 30);
    m_lbTip->setFont(Font::systemFontOfSize(15));
    m_lbTip->setTextColor(QColor::fromRgbF(0.508, 0.379, 0.242));
    m_lbTip->setShadowColor(Qt::white);
    m_lbTip->setShadowOffset(QPointF(0, 1));
    // The tip is built for every type; only its visibility follows the flag.
    m_viewTip->setVisible(m_showQuickTip);
}

void CnSearchView::setArrayCity(const QVariantList& cities)
{
    m_arrayCity = cities;
    // A picker that already exists must reload; one not yet built reads the list when makePicker
    // creates it.
    if (m_pickvCity)
        m_pickvCity->reloadAllComponents();
}

void CnSearchView::setCurrentLocation(const QString& text)
{
    m_currentLocation = text;
    if (m_ctfKey)
        m_ctfKey->setText(text);
}

void CnSearchView::setShowQuickTip(bool show)
{
    m_showQuickTip = show;
    m_tipAnimation.stop();
    if (m_viewTip)
        m_viewTip->setVisible(show);
}

void CnSearchView::setSel_index(int index)
{
    m_selIndex = index;
    if (m_ctfKey)
        m_ctfKey->setPlaceholderText(SearchPanelRules::placeholder(index));
    // A slot with no tip leaves the label's previous text in place.
    if (const std::optional<QString> tip = SearchPanelRules::tip(index); tip && m_lbTip)
        m_lbTip->setText(*tip);
}

void CnSearchView::setSelCity(const QString& city)
{
    // The city can be set before show(), so a search object is made here; otherwise searchKeyword
    // would return early.
    if (!m_search)
        m_search = new MapSearch(this);
    // The searched city is chosen by the rules from the given city and the logged-in user's id.
    m_selCity = SearchPanelRules::searchCity(city, CnLoginInfo::instance()->uid());
    if (m_lbCity)
        m_lbCity->setText(m_selCity);
}

void CnSearchView::show()
{
    // Each show replaces the search service, so every session starts with none of the earlier
    // requests pending.
    releaseSearch();
    m_search = new MapSearch(this);
    // The flag stops repeated show calls from adding the observer twice; hideSearch clears it.
    if (!m_observing) {
        m_observing = true;
        NotificationCenter::defaultCenter()->addObserver(this, KeyboardNotifications::kTextDidChangeNotification,
            [this](const Notification& notification) { textFieldTextDidChange(notification); });
    }
    QWidget::show();
}

void CnSearchView::releaseSearch()
{
    // Whatever the old service still has under way is lost with it.
    m_rules.forget();
    // Deleting through the guarded pointer does nothing when there is no service, and afterwards
    // the QPointer reads null.
    delete m_search.data();
}

void CnSearchView::textFieldTextDidChange(const Notification& notification)
{
    // Notifications from any other field are ignored.
    if (!m_ctfKey || notification.object != m_ctfKey)
        return;
    const QString text = m_ctfKey->text();
    // An empty key (keyOf decides what counts as empty) still goes to the rules, clears the rows
    // and brings the tip back when it is enabled.
    if (SearchPanelRules::keyOf(text).isEmpty()) {
        m_rules.textChanged(text, m_selCity); // an answer still under way is not wanted any more
        if (!m_marrayLocation.isEmpty())
            showRows({});
        if (m_showQuickTip && m_viewTip && !m_viewTip->isVisible())
            setTipShown(true);
        return;
    }
    if (m_showQuickTip && m_viewTip && m_viewTip->isVisible())
        setTipShown(false);
    searchKeyword(text);
}

void CnSearchView::setTipShown(bool shown)
{
    // The tip is shown before the animation and hidden only at its end. Because the step does
    // nothing, the tip appears at once or disappears after kTipFadeMs.
    if (shown)
        m_viewTip->show();
    m_tipAnimation = Animation::run(
        this, kTipFadeMs, QEasingCurve::InOutQuad, [](qreal) {},
        [this, shown] {
            if (m_viewTip && !shown)
                m_viewTip->hide();
        });
}

void CnSearchView::searchKeyword(const QString& text)
{
    if (!m_search)
        return;
    // This answer is wanted only while no newer keyword (or city) went out.
    const std::optional<SearchPanelRules::Search> search = m_rules.textChanged(text, m_selCity);
    if (!search)
        return;
    // The number is captured with the request; when the reply comes, m_rules.answer uses it and
    // the field's text at that moment to decide whether any rows are shown.
    const int number = search->number;
    // Only the first page is requested, and errors are dropped, which leaves the list as it was.
    m_search->poiSearchInCity({ .city = search->city, .keyword = search->keyword, .pageIndex = 0 }, this,
        { .result =
                [this, number](const PoiSearchResult& page) {
                    if (const std::optional<QVariantList> rows
                        = m_rules.answer(number, page, m_ctfKey ? m_ctfKey->text() : QString()))
                        showRows(*rows);
                },
            .error = [](const Error&) {} });
    // The list jumps back to the top, without animation, for every search that is sent.
    if (m_tbvLocation)
        m_tbvLocation->setContentOffsetAnimated(QPoint(0, 0), false);
}

void CnSearchView::showRows(const QVariantList& rows)
{
    m_marrayLocation = rows;
    if (m_tbvLocation)
        m_tbvLocation->reloadData();
}

int CnSearchView::tableViewNumberOfRowsInSection(TableView*, int)
{
    return int(m_marrayLocation.size());
}

TableViewCell* CnSearchView::tableViewCellForRowAtIndexPath(TableView* tableView, int row)
{
    const QString identifier = QStringLiteral("SearchLocationTableViewCell");
    // Cells are reused by identifier; a new one is made only when none is free.
    auto* cell = qobject_cast<SearchLocationTableViewCell*>(tableView->dequeueReusableCellWithIdentifier(identifier));
    if (!cell)
        cell = new SearchLocationTableViewCell(identifier);
    const QVariantMap place = m_marrayLocation.value(row).toMap();
    // A not-found row shows only the plain text label, in gray, with no selection highlight; every
    // other row shows its name and address.
    const bool notFound = SearchPanelRules::isNotFoundRow(place);
    cell->lbHead()->setVisible(!notFound);
    cell->lbDetail()->setVisible(!notFound);
    cell->textLabel()->setVisible(notFound);
    if (notFound) {
        cell->textLabel()->setText(Localization::text("找不到此地点"));
        cell->textLabel()->setTextColor(Qt::gray);
        cell->textLabel()->setFont(Font::systemFontOfSize(16));
        cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    } else {
        cell->lbHead()->setText(place.value(QStringLiteral("name")).toString());
        cell->lbDetail()->setText(place.value(QStringLiteral("address")).toString());
        cell->setSelectionStyle(TableViewCell::SelectionStyle::Blue);
    }
    return cell;
}

qreal CnSearchView::tableViewHeightForRowAtIndexPath(TableView*, int)
{
    return kRowHeight;
}

void CnSearchView::tableViewDidSelectRowAtIndexPath(TableView*, int row)
{
    const QVariantMap place = m_marrayLocation.value(row).toMap();
    // For a row out of range value() gives an empty map, so the range check is what rejects it;
    // the not-found row is rejected too.
    if (row < 0 || row >= m_marrayLocation.size() || SearchPanelRules::isNotFoundRow(place))
        return;
    handOver(place);
}

void CnSearchView::finishSelectNoCity()
{
    // The rules judge the typed text against the current location: TooShort ends editing and shows
    // a toast, Close only hides, and HandOver passes the place on.
    const SearchPanelRules::Confirm confirm
        = SearchPanelRules::confirm(m_ctfKey ? m_ctfKey->text() : QString(), m_currentLocation);
    switch (confirm.outcome) {
    case SearchPanelRules::Confirm::Outcome::TooShort:
        m_ctfKey->clearFocus();
        CnToastView::showToastText(Window::keyWindow(), Localization::text("目的地名称过短"));
        break;
    case SearchPanelRules::Confirm::Outcome::Close:
        hideSearch();
        break;
    case SearchPanelRules::Confirm::Outcome::HandOver:
        handOver(confirm.place);
        break;
    }
}

void CnSearchView::handOver(const std::optional<QVariantMap>& place)
{
    // The delegate receives the place, the slot and the type before hideSearch tells it to hide.
    if (m_searchDelegate)
        m_searchDelegate->finishSelectLocationSel_indexWithType(place, m_selIndex, m_searchType);
    hideSearch();
}

void CnSearchView::hideSearch()
{
    // Observation stops, the picker drops away, the service is released, and the field and rows
    // are cleared before the delegate is told, so a reopened panel starts empty.
    NotificationCenter::defaultCenter()->removeObserver(this, KeyboardNotifications::kTextDidChangeNotification);
    m_observing = false;
    // A duration of 0 moves the picker off screen with no visible slide.
    slidePicker(false, 0);
    releaseSearch();
    if (m_ctfKey)
        m_ctfKey->clear();
    if (!m_marrayLocation.isEmpty())
        showRows({});
    if (m_searchDelegate)
        m_searchDelegate->hideSearchView();
}

bool CnSearchView::eventFilter(QObject* watched, QEvent* event)
{
    // Focusing the field while the picker is up slides the picker away; scrolling or dragging over
    // the results ends editing.
    if (watched == m_ctfKey && event->type() == QEvent::FocusIn && m_viewBar && m_viewBar->isVisible())
        slidePicker(false, kPickerSlideMs);
    if (watched == m_tbvLocation && (event->type() == QEvent::Wheel || event->type() == QEvent::MouseMove) && m_ctfKey)
        m_ctfKey->clearFocus();
    return QWidget::eventFilter(watched, event);
}

void CnSearchView::makePicker()
{
    // From version 7 the picker's geometry uses the whole screen bounds, otherwise the application
    // frame; it starts just below the screen's foot.
    const QRect screen = CnHelper::getDeviceSystemVersion() >= 7 ? Screen::bounds() : Screen::applicationFrame();
    const int w = screen.width();
    const int h = screen.height();
    const bool seven = CnHelper::getDeviceSystemVersion() >= 7;
    m_viewBar = new QWidget(this);
    // The bar is 40 high at y h and the wheel 140 high under it, 180 together, which is the
    // distance slidePicker lifts them.
    m_viewBar->setGeometry(0, h, w, 40);
    auto* background = new ImageView(
        seven ? Image::named(QStringLiteral("pick_time_top.png")) : stretched("toolbar_bg.png", 0, 2, 0, 2), m_viewBar);
    background->setGeometry(0, 0, w, 40);
    auto* done = new Button(m_viewBar);
    done->setGeometry(seven ? QRect(258, 6, 47, 27) : QRect(264, 6, 47, 28));
    done->titleLabel()->setFont(Font::systemFontOfSize(12));
    done->setTitle(Localization::text("确定"), Button::State::Normal);
    done->setTitleColor(Qt::white, Button::State::Normal);
    done->setTitleShadowColor(QColor::fromRgbF(0.192, 0.365, 0), Button::State::Normal);
    done->setBackgroundImage(stretched("pick_time_btn_normal.png", 5, 4, 5, 4), Button::State::Normal);
    done->setBackgroundImage(stretched("pick_time_btn_press.png", 5, 4, 5, 4), Button::State::Highlighted);
    connect(done, &Button::clicked, this, [this] { finishSelectPickView(); });
    m_pickvCity = new PickerView(this);
    m_pickvCity->setGeometry(0, h + 40, w, 140);
    m_pickvCity->setShowsSelectionIndicator(true);
    m_pickvCity->setBackgroundColor(Qt::white);
    m_pickvCity->setDelegate(this);
    // Both start hidden; showCityList shows and raises them before sliding them up.
    m_viewBar->hide();
    m_pickvCity->hide();
}

void CnSearchView::showCityList()
{
    if (!m_pickvCity)
        makePicker();
    if (m_ctfKey)
        m_ctfKey->clearFocus();
    // A second tap while the bar is visible does nothing.
    if (m_viewBar->isVisible())
        return;
    m_viewBar->show();
    m_pickvCity->show();
    m_viewBar->raise();
    m_pickvCity->raise();
    slidePicker(true, kPickerSlideMs);
}

// Shown: the picker's foot at the screen's foot and the bar on top of it; hidden: both just below.
void CnSearchView::slidePicker(bool shown, qint64 durationMs)
{
    // There is nothing to slide before makePicker has run, for example when hideSearch is called
    // before the picker was ever opened.
    if (!m_pickvCity || !m_viewBar)
        return;
    const int h = (CnHelper::getDeviceSystemVersion() >= 7 ? Screen::bounds() : Screen::applicationFrame()).height();
    // Starting from the bar's current y lets a slide reverse midway. For example, sliding in with
    // h 568 moves the bar to 388 and the wheel to 428.
    const int fromBar = m_viewBar->y();
    const int toBar = shown ? h - 180 : h;
    m_pickerAnimation = Animation::run(
        this, durationMs, QEasingCurve::InOutQuad,
        [this, fromBar, toBar](qreal progress) {
            // Positions are interpolated linearly between the captured ends, using the progress
            // value the animation passes in.
            const int bar = qRound(fromBar + (toBar - fromBar) * progress);
            m_viewBar->move(0, bar);
            m_pickvCity->move(0, bar + 40);
        },
        [this, shown] {
            // Visibility is set only when the slide ends, so a panel sliding out stays visible
            // until it has left the screen.
            m_viewBar->setVisible(shown);
            m_pickvCity->setVisible(shown);
        });
}

// A city is taken only from a row that names one: with no list yet, or a row without a name, the wheel
// just goes away and the search city stays.
void CnSearchView::finishSelectPickView()
{
    slidePicker(false, kPickerSlideMs);
    // With no picker the row is −1.
    const int row = m_pickvCity ? m_pickvCity->selectedRowInComponent(0) : -1;
    const std::optional<QString> city = SearchPanelRules::pickedCity(m_arrayCity, row);
    if (!city)
        return;
    m_selCity = *city;
    if (m_searchDelegate)
        m_searchDelegate->finishSelectPick(m_selCity);
    if (m_lbCity)
        m_lbCity->setText(m_selCity);
    // A newly chosen city reruns the search for text already typed.
    if (m_ctfKey && !SearchPanelRules::keyOf(m_ctfKey->text()).isEmpty())
        searchKeyword(m_ctfKey->text());
}

int CnSearchView::numberOfComponentsInPickerView(PickerView*)
{
    return 1;
}

int CnSearchView::pickerViewNumberOfRowsInComponent(PickerView*, int)
{
    return int(m_arrayCity.size());
}

PickerRow CnSearchView::pickerViewRowForComponent(PickerView* pickerView, int row, int component)
{
    // Starts from the base row so its other fields keep their defaults, then sets the city name
    // centred; a row without a name shows empty text.
    PickerRow shown = PickerViewDelegate::pickerViewRowForComponent(pickerView, row, component);
    shown.text = SearchPanelRules::pickedCity(m_arrayCity, row).value_or(QString());
    shown.alignment = Qt::AlignCenter;
    return shown;
}

} // namespace lantu
