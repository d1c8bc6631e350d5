/*
 * Builds the home screen's views in code. buildLayout makes the full-screen content view, the
 * ticker button, the relocate button, the pin pictures, the head container and the bottom bar. The
 * init* methods then dress these views or add to them: initHistoryTable puts its clear button into
 * m_editContainer from buildHolder, initQuickCallView reads m_mapView and stacks under
 * m_holderView, initScrollInfoView moves and fills m_btnHolder, and initHolderImages styles
 * m_nextButton and m_holderView. Because of this, buildLayout must run before any of them. Button
 * clicks are connected to the controller's own methods.
 */
#include "ride/HomeViewController.h"

#include "foundation/CnHelper.h"
#include "foundation/ui/CnHelperViews.h"
#include "foundation/ui/PanButtonView.h"
#include "platform/views/Button.h"
#include "platform/views/Font.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/Screen.h"
#include "platform/views/TableView.h"
#include "platform/views/View.h"
#include "ride/QuickCallTaxiView.h"

namespace lantu {

// The screen's layout: what a layout file would give, with the positions and sizes this app chose.
namespace {

// These are the heights of the ticker strip, the bottom bar and the head container.
constexpr int kTickerHeight = 30;
constexpr int kHolderHeight = 60;
constexpr int kTooltipHeight = 42;
// initMap replaces the relocate button's y. Only the x, width and height of kQuickCallSize are
// read, and the y comes from the map in initQuickCallView.
constexpr QRect kRelocateFrame(10, 0, 40, 40);
constexpr QRect kNextFrame(258, 12, 54, 38);
constexpr QRect kEditContainerFrame(193, 16, 60, 30);
constexpr QRect kQuickCallSize(65, 0, 190, 50);

// Makes a button with a normal and a pressed background picture; the parent widget owns it.
Button* imageButton(QWidget* parent, const QString& normal, const QString& pressed)
{
    auto* button = new Button(parent);
    button->setBackgroundImage(Image::named(normal), Button::State::Normal);
    button->setBackgroundImage(Image::named(pressed), Button::State::Highlighted);
    return button;
}

} // namespace

void HomeViewController::buildLayout()
{
    const QRect screen = Screen::bounds();
    m_viewHomeContent = new QWidget(this);
    m_viewHomeContent->setObjectName(QStringLiteral("viewHomeContent"));
    m_viewHomeContent->setGeometry(screen);
    m_viewHomeContent->setAutoFillBackground(true);
    // With auto-fill and the controller's palette, the gaps between child views show the
    // controller's background.
    m_viewHomeContent->setPalette(palette());

    m_btnHolder = new Button(m_viewHomeContent);
    // The strip starts at y 0; initScrollInfoView moves it under the navigation bar.
    m_btnHolder->setGeometry(0, 0, screen.width(), kTickerHeight);
    m_btnRelocate = imageButton(
        m_viewHomeContent, QStringLiteral("home_btn_location"), QStringLiteral("home_btn_location_press"));
    m_btnRelocate->setGeometry(kRelocateFrame);
    connect(m_btnRelocate, &Button::clicked, this, [this] { gotoMyPlace(m_btnRelocate); });
    // The bottom bar covers the pin and the tooltip when it rises with the keyboard.
    buildPin();
    m_headContainer = new PanButtonView(m_viewHomeContent);
    // Only the height is set here, so the container's width is 0 until something else sizes it.
    m_headContainer->resize(0, kTooltipHeight);
    buildHolder();
}

// The bottom bar with the next button and the edit area over the pick-up field.
void HomeViewController::buildHolder()
{
    const QRect screen = Screen::bounds();
    m_holderView = new ImageView(m_viewHomeContent);
    // Unlike other pictures, the bar takes touches: its field and buttons are reached through it.
    m_holderView->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    // The bar sits on the screen's bottom edge: for a height of 568 its y is 568 − 60 = 508.
    m_holderView->setGeometry(0, screen.height() - kHolderHeight, screen.width(), kHolderHeight);
    m_nextButton = new Button(m_holderView);
    m_nextButton->setGeometry(kNextFrame);
    m_nextButton->setTitle(QStringLiteral("下一步"), Button::State::Normal);
    m_nextButton->setTitleColor(QColor(43, 74, 16), Button::State::Normal);
    m_nextButton->titleLabel()->setFont(Font::boldSystemFontOfSize(15));
    m_nextButton->titleLabel()->setShadowOffset({ 0, 1 });
    connect(m_nextButton, &Button::clicked, this, [this] { gotoNext(m_nextButton); });
    m_editContainer = new QWidget(m_holderView);
    m_editContainer->setGeometry(kEditContainerFrame);
    m_imgvEdit = new ImageView(Image::named(QStringLiteral("home_ico_edit")), m_editContainer);
    // The 16 by 16 icon sits 22 from the right of the 60-wide container, at x 38. Its y of 7
    // centres it in the height of 30, since 7 + 16 + 7 = 30.
    m_imgvEdit->setGeometry(kEditContainerFrame.width() - 22, 7, 16, 16);
    m_imgvEdit->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void HomeViewController::buildPin()
{
    m_imgvPinShadow = new ImageView(Image::named(QStringLiteral("home_pin_shadow")), m_viewHomeContent);
    m_imgvPinPoint = new ImageView(Image::named(QStringLiteral("home_pin_point")), m_viewHomeContent);
    m_pinView = new ImageView(Image::named(QStringLiteral("home_pin")), m_viewHomeContent);
    for (ImageView* view : { m_imgvPinShadow.data(), m_imgvPinPoint.data(), m_pinView.data() }) {
        // Each pin picture takes its image's own size and lets touches through to the map beneath.
        view->resize(view->image().size().toSize());
        view->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

// The frame's pictures of the next button and the bottom bar.
void HomeViewController::initHolderImages()
{
    // Both pictures of the next button share these insets, so the normal and the pressed button
    // stretch alike.
    const QMarginsF caps = Image::edgeInsets(2, 7, 2, 7);
    m_nextButton->setBackgroundImage(
        CnHelperViews::resizeSourceWithImageNameWithInsets(QStringLiteral("home_button_next.png"), caps),
        Button::State::Normal);
    m_nextButton->setBackgroundImage(
        CnHelperViews::resizeSourceWithImageNameWithInsets(QStringLiteral("home_button_next_press.png"), caps),
        Button::State::Highlighted);
    // The title shadow keeps one colour in both states, so pressing changes only the background.
    const QColor shadow(205, 240, 119);
    m_nextButton->setTitleShadowColor(shadow, Button::State::Normal);
    m_nextButton->setTitleShadowColor(shadow, Button::State::Highlighted);
    m_holderView->setImage(CnHelperViews::resizeSourceWithImageNameWithInsets(
        QStringLiteral("address_bg"), Image::edgeInsets(0, 5, 0, 5)));
}

// The pick-up history list under the head bar, hidden until the keyboard comes up, and the clear button
// over the field's edit area.
void HomeViewController::initHistoryTable()
{
    const int barHeight = CnHelper::getNavigationBarHeight();
    const QRect screen = Screen::bounds();
    m_historyTable = new TableView(m_viewHomeContent);
    // The height here is the full screen height; keyboardDidShow sets the real height each time
    // the table opens.
    m_historyTable->setGeometry(0, barHeight, screen.width(), screen.height());
    // The controller serves as both data source and delegate, answering through the table methods
    // of the history code.
    m_historyTable->setDataSource(this);
    m_historyTable->setDelegate(this);
    m_historyTable->hide();
    auto* edit = new Button(m_editContainer);
    // The clear button covers the whole 60 by 30 edit container, and a click focuses the pick-up
    // field.
    edit->setGeometry(0, 0, 60, 30);
    // With Qt::NoFocus the button does not take focus itself when clicked, so the focus goes to
    // the field.
    edit->setFocusPolicy(Qt::NoFocus);
    connect(edit, &Button::clicked, this, &HomeViewController::editSourcePlace);
    // Raising puts the table above its earlier siblings in the content view.
    m_historyTable->raise();
}

void HomeViewController::initQuickCallView()
{
    const QRect map = m_mapView->geometry();
    // The view's bottom sits 8 above the map's bottom: a map at y 92 and 500 high gives y 92 + 500
    // − 50 − 8 = 534.
    const QRect frame(kQuickCallSize.x(), map.y() + map.height() - kQuickCallSize.height() - 8, kQuickCallSize.width(),
        kQuickCallSize.height());
    m_qcView = new QuickCallTaxiView(frame, this, m_viewHomeContent);
    // Stacking under the bar keeps the quick-call view behind the bar when the bar rises.
    m_qcView->stackUnder(m_holderView);
    m_qcView->refreshQuickViews(-1);
}

// The ticker strip under the head bar: two lines that take turns, each with a "详情" mark for
// advertisements; the second waits below the strip, where the strip clips it.
void HomeViewController::initScrollInfoView()
{
    // Runs only once; a later call leaves the labels and their texts as they are.
    if (m_infoLabel1)
        return;
    m_marrDriverInfo = { TickerSequence::kSetUpText };
    m_marrAd.clear();
    m_btnHolder->setBackgroundImage(Image::named(QStringLiteral("home_bg_prompt")), Button::State::Normal);
    connect(m_btnHolder, &Button::clicked, this, &HomeViewController::onClickScrollAd);
    // The strip is moved down to sit under the navigation bar.
    m_btnHolder->move(m_btnHolder->x(), CnHelper::getNavigationBarHeight());
    const int stripHeight = m_btnHolder->height();
    const int width = Screen::bounds().width();
    const QColor colour = QColor::fromRgbF(0.508f, 0.379f, 0.242f);
    auto makeLine = [&](int y) {
        auto* label = new Label(m_btnHolder);
        label->setGeometry(0, y, width, stripHeight);
        label->setFont(Font::systemFontOfSize(13));
        label->setTextColor(colour);
        label->setTextAlignment(Qt::AlignCenter);
        label->show();
        return label;
    };
    auto makeDetail = [&](int y) {
        auto* label = new Label(m_btnHolder);
        // The detail mark starts at x 280 and takes the rest of the width, for example 40 on a
        // 320-wide screen.
        label->setGeometry(280, y, width - 280, stripHeight);
        label->setFont(Font::systemFontOfSize(11));
        label->setTextColor(colour);
        label->setText(QStringLiteral("详情"));
        auto* arrow = new ImageView(Image::named(QStringLiteral("ad_arrow.png")), label);
        arrow->setGeometry(25, 9, 5, 9);
        label->hide();
        return label;
    };
    m_infoLabel1 = makeLine(0);
    m_infoLabel2 = makeLine(stripHeight);
    m_infoDetailLabel1 = makeDetail(0);
    m_infoDetailLabel2 = makeDetail(stripHeight);
    // At the start only the first line has text.
    m_infoLabel1->setText(m_marrDriverInfo.constFirst());
}

void HomeViewController::initSounds()
{
    SystemSound* sound = SystemSound::instance();
    // Both sounds are loaded from resources and their ids handed to m_voiceRequest, which must
    // already exist.
    m_touchSoundId = sound->createSystemSoundId(QStringLiteral(":/sounds/record.wav"));
    m_msgSentId = sound->createSystemSoundId(QStringLiteral(":/sounds/msg_sent.wav"));
    m_voiceRequest->setSounds(m_touchSoundId, m_msgSentId);
}

} // namespace lantu
