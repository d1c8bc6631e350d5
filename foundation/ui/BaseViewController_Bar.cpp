/*
 * Builds the screen's bar controls in two forms. Navigation-bar buttons go through makeBarButton,
 * which puts a 30-high button 8 points down in a 44-high container that a BarButtonItem then
 * carries on the navigation item. The right one is tagged kRightButtonTag so
 * setRightButtomItemTitle can find it again. Head-view buttons, for screens without a bar, are
 * made by makeHeadButton straight on m_viewHead, so addHeadView must run first; each head setter
 * deletes the old m_btnLeft or m_btnRight before making the new one. Both forms share the
 * background, title style, click and tip helpers.
 */
#include "foundation/ui/BaseViewController.h"

#include "foundation/CnHelper.h"
#include "foundation/ui/CnHelperViews.h"
#include "foundation/ui/NavigationBarThemeStyle.h"
#include "platform/Localization.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/Button.h"
#include "platform/views/Font.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/Screen.h"
#include "platform/views/View.h"

#include <QtMath>

namespace lantu {

namespace {

// Bar button containers are placed against this width; head-view buttons and the title picture use
// m_framerect's width instead, though the head view itself is this wide.
constexpr int kBarWidth = Screen::kWidth;
constexpr int kContainerHeight = 44;
constexpr int kButtonY = 8;
constexpr int kButtonHeight = 30;
constexpr int kTipSide = 15;
// Every titled button is at least this wide: a title measuring 20 gives 20 + 8 = 28, raised to 50.
constexpr qreal kMinimumWidth = 50;
// Width of a button with a null title, whatever its content picture.
constexpr qreal kImageOnlyWidth = 40;

// Measures one line in the bar buttons' 12-point bold font. An empty or null title measures 0, so
// a back button with a null title gets 0 + 20, raised to 50.
qreal titleWidth(const QString& title)
{
    return CnHelperViews::getAutoSizeFont(title, Font::boldSystemFontOfSize(12)).width();
}

// An empty name takes the fallback picture name; any other name is used as given.
QString orDefault(const QString& name, const char* fallback)
{
    return CnHelper::isEmpty(name) ? QLatin1String(fallback) : name;
}

} // namespace

// Back-button backgrounds keep 15 points on the left and 8 on the right unstretched; plain looks
// keep 6 on each side.
BaseViewController::BarButtonLook BaseViewController::backLook(const QString& normal, const QString& down)
{
    return { normal, down, "top_bar_back_normal.png", "top_bar_back_press.png", Image::edgeInsets(0, 15, 0, 8) };
}

BaseViewController::BarButtonLook BaseViewController::plainLook(const QString& normal, const QString& down)
{
    return { normal, down, "top_bar_btn.png", "top_bar_btn_press.png", Image::edgeInsets(0, 6, 0, 6) };
}

// The action is moved into the connection, so it lives as long as the button does; an empty Action
// makes clicks do nothing.
void BaseViewController::connectAction(Button* button, Action action)
{
    connect(button, &Button::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
}

// Uses the same 12-point bold font that titleWidth measures with, so measured widths match the
// drawn titles; the shadow sits one point above.
void BaseViewController::applyBarButtonTitleStyle(Button* button)
{
    button->titleLabel()->setFont(Font::boldSystemFontOfSize(12));
    button->setTitleColor(Qt::white, Button::State::Normal);
    button->setTitleColor(Qt::white, Button::State::Highlighted);
    button->setTitleShadowColor(barTitleShadowColor(), Button::State::Normal);
    button->titleLabel()->setShadowOffset({ 0, -1 });
}

// Both states are stretched with the look's cap insets, so one picture fits any button width.
void BaseViewController::setBackgrounds(Button* button, const BarButtonLook& look)
{
    const QString normal = orDefault(look.normal, look.defaultNormal);
    const QString down = orDefault(look.down, look.defaultDown);
    button->setBackgroundImage(
        CnHelperViews::resizeSourceWithImageNameWithInsets(normal, look.capInsets), Button::State::Normal);
    button->setBackgroundImage(
        CnHelperViews::resizeSourceWithImageNameWithInsets(down, look.capInsets), Button::State::Highlighted);
}

// The tip reaches past the button's top right corner. A bar button's view grows to hold it, as its parent
// would cut it off too.
void BaseViewController::addTipImage(Button* button, const QString& tip, int tag)
{
    // With no tip name, no badge is made and the holder keeps its size.
    if (CnHelper::isEmpty(tip))
        return;
    // The 15-point badge starts 11 points left of the button's right edge and 2 above its top: on
    // a 50-wide button it spans x 39 to 53.
    button->setBadge(Image::named(tip), QRect(button->width() - 11, -2, kTipSide, kTipSide));
    ImageView* badge = button->badge();
    if (!badge)
        return;
    // The tag tells the left head button's badge from the right one's; the bar buttons pass 0.
    View::setTag(badge, tag);
    QWidget* holder = button->parentWidget();
    const QRect reach = badge->geometry();
    // expandedTo only ever grows the holder. A 50-wide container becomes 54 wide for the badge
    // above, and a holder that is already larger keeps its size.
    holder->resize(holder->size().expandedTo(QSize(reach.right() + 1, reach.bottom() + 1)));
}

// Hands back the container for a BarButtonItem and, through the out parameter, the button for
// styling. The width is rounded up so a fractional title width never clips.
QWidget* BaseViewController::makeBarButton(qreal width, const BarButtonLook& look, Action action, Button** button)
{
    auto* container = new QWidget;
    container->resize(qCeil(width), kContainerHeight);
    *button = new Button(container);
    (*button)->setGeometry(0, kButtonY, qCeil(width), kButtonHeight);
    setBackgrounds(*button, look);
    connectAction(*button, std::move(action));
    return container;
}

void BaseViewController::installBackButton(
    const QString& title, const BarButtonLook& look, const QString& tip, Action action)
{
    // Leaves twenty points of room around the title, with a minimum of 50: a title measuring 40
    // gives 60.
    const qreal width = qMax(titleWidth(title) + 20, kMinimumWidth);
    Button* button = nullptr;
    QWidget* container = makeBarButton(width, look, std::move(action), &button);
    applyBarButtonTitleStyle(button);
    // A null title shows the localised back text even though it was measured as 0; an empty but
    // non-null title stays empty.
    button->setTitle(title.isNull() ? Localization::text("返回") : title, Button::State::Normal);
    // Nudges the title 6 points right and 2 points down inside the back background.
    button->setTitleEdgeInsets(Image::edgeInsets(2, 6, 0, 0));
    addTipImage(button, tip, 0);
    // Replaces whatever left item the navigation item had.
    navigationItem()->setLeftBarButtonItem(new BarButtonItem(container));
}

void BaseViewController::setBackButtonItem(const QString& title)
{
    // Back goes through backTo, which decides how the screen leaves.
    setBackButtonItemAction(title, [this] { backTo(); });
}

void BaseViewController::setBackButtonItemAction(const QString& title, Action action)
{
    installBackButton(title, backLook(), {}, std::move(action));
}

void BaseViewController::setBackButtonItemImg_normalImg_downImg_tip(
    const QString& title, const QString& normal, const QString& down, const QString& tip)
{
    // Same back button with chosen pictures and a tip; the click always goes to backTo.
    installBackButton(title, backLook(normal, down), tip, [this] { backTo(); });
}

QWidget* BaseViewController::makeTitledBarButton(const QString& title, Action action, Button** button)
{
    QWidget* container
        = makeBarButton(qMax(titleWidth(title) + 8, kMinimumWidth), plainLook(), std::move(action), button);
    applyBarButtonTitleStyle(*button);
    (*button)->setTitle(title, Button::State::Normal);
    return container;
}

void BaseViewController::setLeftButtomItemAction(const QString& title, Action action)
{
    Button* button = nullptr;
    QWidget* container = makeTitledBarButton(title, std::move(action), &button);
    // Places the container 10 points in from the left edge.
    container->move(10, 0);
    navigationItem()->setLeftBarButtonItem(new BarButtonItem(container));
}

void BaseViewController::setRightButtomItemAction(const QString& title, Action action)
{
    Button* button = nullptr;
    QWidget* container = makeTitledBarButton(title, std::move(action), &button);
    // Puts the right edge 10 points short of the bar's: a 50-wide container on a 320-wide bar
    // starts at 260.
    container->move(kBarWidth - container->width() - 10, 0);
    // The tag lets setRightButtomItemTitle change this title later.
    View::setTag(button, kRightButtonTag);
    navigationItem()->setRightBarButtonItem(new BarButtonItem(container));
}

void BaseViewController::setRightButtonItemImg_normalImg_downImg_contentImg_tipTitle_colorTitle_fontShadow_colorAction(
    const QString& title, const QString& normal, const QString& down, const QString& content, const QString& tip,
    const QColor& titleColor, const std::optional<QFont>& titleFont, const QColor& shadowColor, Action action)
{
    // Packs the arguments into a RightBarButton and hands over to the struct form.
    setRightButtonItemImg_normalImg_downImg_contentImg_tipTitle_colorTitle_fontShadow_colorAction({
        .title = title,
        .normal = normal,
        .down = down,
        .content = content,
        .tip = tip,
        .titleColor = titleColor,
        .titleFont = titleFont,
        .shadowColor = shadowColor,
        .action = std::move(action),
    });
}

void BaseViewController::setRightButtonItemImg_normalImg_downImg_contentImg_tipTitle_colorTitle_fontShadow_colorAction(
    const RightBarButton& look)
{
    const QString& title = look.title;
    // An empty content name means no picture, and no picture adds only 3 points.
    const Image contentImage = CnHelper::isEmpty(look.content) ? Image() : Image::named(look.content);
    // Width is the content picture plus 3, then the title's share: a 20-wide picture and a title
    // measuring 70 give 23 + 78 = 101.
    qreal width = contentImage.isNull() ? 3 : contentImage.size().width() + 3;
    // A null title overrides all of that with 40, even when the content picture is wider.
    if (title.isNull())
        width = kImageOnlyWidth;
    else
        width += qMax(titleWidth(title) + 8, kMinimumWidth);
    Button* button = nullptr;
    QWidget* container = makeBarButton(width, plainLook(look.normal, look.down), look.action, &button);
    if (!contentImage.isNull())
        button->setImage(contentImage, Button::State::Normal);
    if (!title.isNull()) {
        // No font or an invalid colour falls back to the 12-point bold white of the other bar
        // buttons.
        button->titleLabel()->setFont(look.titleFont.value_or(Font::boldSystemFontOfSize(12)));
        const QColor colour = look.titleColor.isValid() ? look.titleColor : QColor(Qt::white);
        button->setTitleColor(colour, Button::State::Normal);
        button->setTitleColor(colour, Button::State::Highlighted);
        // Without a valid shadow colour, the title gets no shadow at all.
        if (look.shadowColor.isValid()) {
            button->setTitleShadowColor(look.shadowColor, Button::State::Normal);
            button->titleLabel()->setShadowOffset({ 0, -1 });
        }
        button->setTitle(title, Button::State::Normal);
    }
    View::setTag(button, kRightButtonTag);
    addTipImage(button, look.tip, 0);
    // Sits flush with the bar's right edge, unlike the 10-point margin of
    // setRightButtomItemAction.
    container->move(kBarWidth - container->width(), 0);
    navigationItem()->setRightBarButtonItem(new BarButtonItem(container));
}

void BaseViewController::setRightButtomItemTitle(const QString& title)
{
    BarButtonItem* item = navigationItem()->rightBarButtonItem();
    if (!item)
        return;
    // Only a Button tagged kRightButtonTag inside the item's view is retitled; a right item made
    // without that tag stays as it is.
    if (auto* button = qobject_cast<Button*>(View::viewWithTag(item->customView(), kRightButtonTag)))
        button->setTitle(title, Button::State::Normal);
}

void BaseViewController::setBackButtonItemNil()
{
    // A zero-sized view fills the left slot, so the bar shows nothing there.
    auto* empty = new QWidget;
    empty->resize(0, 0);
    navigationItem()->setLeftBarButtonItem(new BarButtonItem(empty));
}

void BaseViewController::addHeadView(QWidget* superview)
{
    // The head view is made only once: later calls, even with another superview, keep the first
    // one.
    if (m_viewHead)
        return;
    const int height = CnHelper::getNavigationBarHeight();
    m_viewHead = new QWidget(superview ? superview : this);
    m_viewHead->setGeometry(0, 0, kBarWidth, height);
    QPalette colours = m_viewHead->palette();
    // The black fill shows wherever the bar picture does not reach.
    colours.setColor(QPalette::Window, Qt::black);
    m_viewHead->setPalette(colours);
    m_viewHead->setAutoFillBackground(true);
    auto* backgroundView = new ImageView(m_viewHead);
    // Stretches the theme's bar picture with 2-point top and bottom caps and 5-point side caps, as
    // wide as the frame rect.
    backgroundView->setImage(CnHelperViews::resizeSourceWithImageNameWithInsets(
        NavigationBarThemeStyle::barPictureName(), Image::edgeInsets(2, 5, 2, 5)));
    backgroundView->setGeometry(0, 0, int(m_framerect.width()), height);
    m_viewHead->show();
}

void BaseViewController::setTitleImageCustomSuperView(const QString& imageName, QWidget* superview)
{
    // An empty name takes the title picture away; the QPointer then reads null, so the next name
    // makes a fresh one.
    if (CnHelper::isEmpty(imageName)) {
        delete m_imgvBg.data();
        return;
    }
    // The picture lives on the head view, so the head view must exist first.
    addHeadView(superview);
    const Image image = Image::named(imageName);
    if (!m_imgvBg) {
        m_imgvBg = new ImageView(m_viewHead);
        m_imgvBg->show();
    }
    m_imgvBg->setImage(image);
    const QSizeF size = image.size();
    const int barHeight = CnHelper::getNavigationBarHeight();
    // Centres the picture across the frame width and within the bottom 44 points of the bar: a
    // 100×20 picture in a 320 frame under a 64 bar sits at x 110, y 12 + 20 = 32.
    m_imgvBg->setGeometry(int((m_framerect.width() - size.width()) / 2),
        int((kContainerHeight - size.height()) / 2 + (barHeight - kContainerHeight)), qCeil(size.width()),
        qCeil(size.height()));
}

Button* BaseViewController::makeHeadButton(const HeadBarButton& look, int tipTag)
{
    auto* button = new Button(m_viewHead);
    setBackgrounds(button, plainLook(look.normal, look.down));
    if (!CnHelper::isEmpty(look.content))
        button->setImage(Image::named(look.content), Button::State::Normal);
    // Width follows the title only; a content picture never widens a head button.
    qreal width = kImageOnlyWidth;
    if (!look.title.isNull()) {
        applyBarButtonTitleStyle(button);
        button->setTitle(look.title, Button::State::Normal);
        width = qMax(titleWidth(look.title) + 8, kMinimumWidth);
    }
    button->resize(qCeil(width), kButtonHeight);
    connectAction(button, look.action);
    addTipImage(button, look.tip, tipTag);
    // Shown by hand because the head view may already be visible when the button joins it.
    button->show();
    return button;
}

void BaseViewController::setRightButtonItemCustomImg_normalImg_downImg_contentImg_tipSuperViewAction(
    const QString& title, const QString& normal, const QString& down, const QString& content, const QString& tip,
    QWidget* superview, Action action)
{
    setRightButtonItemCustomImg_normalImg_downImg_contentImg_tipSuperViewAction({ .title = title,
        .normal = normal,
        .down = down,
        .content = content,
        .tip = tip,
        .superview = superview,
        .action = std::move(action) });
}

void BaseViewController::setRightButtonItemCustomImg_normalImg_downImg_contentImg_tipSuperViewAction(
    const HeadBarButton& look)
{
    addHeadView(look.superview);
    // Deletes the old right button so only one stands.
    delete m_btnRight.data();
    m_btnRight = makeHeadButton(look, kRightTipTag);
    // Places the button 10 points in from the frame's right edge and 36 points above the bar's
    // bottom: with a 64 bar, y is 28, so the 30-high button ends at 58.
    m_btnRight->move(int(m_framerect.width()) - m_btnRight->width() - 10, CnHelper::getNavigationBarHeight() - 36);
}

void BaseViewController::setLeftButtonItemCustomImg_normalImg_downImg_contentImg_tipSuperViewAction(
    const QString& title, const QString& normal, const QString& down, const QString& content, const QString& tip,
    QWidget* superview, Action action)
{
    setLeftButtonItemCustomImg_normalImg_downImg_contentImg_tipSuperViewAction({ .title = title,
        .normal = normal,
        .down = down,
        .content = content,
        .tip = tip,
        .superview = superview,
        .action = std::move(action) });
}

void BaseViewController::setLeftButtonItemCustomImg_normalImg_downImg_contentImg_tipSuperViewAction(
    const HeadBarButton& look)
{
    addHeadView(look.superview);
    delete m_btnLeft.data();
    m_btnLeft = makeHeadButton(look, kLeftTipTag);
    // 10 points from the left, at the same height as the right button.
    m_btnLeft->move(10, CnHelper::getNavigationBarHeight() - 36);
}

void BaseViewController::setLeftButtonNilCustom()
{
    // Deleting through the QPointer nulls it; with no button this deletes nothing.
    delete m_btnLeft.data();
}

void BaseViewController::setRightButtonNilCustom()
{
    delete m_btnRight.data();
}

} // namespace lantu
