// The region picker: a wheel of the two regions and a bar with "确定" above it, made on first use below the
// screen's bottom and slid up over the screen's lower part.

#include "app/NewLoginViewController.h"

#include "app/SignInRules.h"
#include "app/SignInStore.h"
#include "foundation/ui/CnHelperViews.h"
#include "platform/Localization.h"
#include "platform/views/Button.h"
#include "platform/views/Font.h"
#include "platform/views/ImageView.h"
#include "platform/views/PickerView.h"
#include "platform/views/Screen.h"

namespace lantu {

namespace {

const QColor kConfirmShadow = QColor::fromRgbF(0.192, 0.365, 0);

// When hidden, the bar sits at the screen's bottom and the picker sits one bar height below it.
// This keeps the same stacking as when shown, with the bar directly above the picker.
int hiddenPickerY()
{
    return Screen::bounds().height() + NewLoginViewController::kBarHeight;
}

int hiddenBarY()
{
    return Screen::bounds().height();
}

} // namespace

// The region list is loaded once and the picker and bar are built lazily. The slide up starts only
// while the bar is at its hidden y, so a tap while the picker is up or mid-slide just reselects
// the row.
void NewLoginViewController::btnCountryClick()
{
    if (m_marrCountry.isEmpty())
        m_marrCountry = SignInRules::regions();
    if (!m_pickCountry)
        buildPicker();
    if (!m_viewBar)
        buildBar();
    if (m_viewBar->y() == hiddenBarY())
        slide(true);
    // The current code picks the row without animation: the Hong Kong code selects row 1, and any
    // other code selects row 0.
    m_pickCountry->selectRowInComponentAnimated(m_currentCountryCode == SignInRules::kHongKongCode ? 1 : 0, 0, false);
}

void NewLoginViewController::buildPicker()
{
    m_pickCountry = new PickerView(this);
    m_pickCountry->setGeometry(0, hiddenPickerY(), Screen::bounds().width(), kPickerHeight);
    m_pickCountry->setShowsSelectionIndicator(true);
    m_pickCountry->setBackgroundColor(Qt::white);
    m_pickCountry->setDelegate(this);
    // A widget created after its parent is visible stays hidden until show() is called.
    m_pickCountry->show();
}

void NewLoginViewController::buildBar()
{
    m_viewBar = new QWidget(this);
    m_viewBar->setGeometry(0, hiddenBarY(), Screen::bounds().width(), kBarHeight);
    auto* background = new ImageView(CnHelperViews::resizeSourceWithImageNameWithInsets(
                                         QStringLiteral("pick_time_top.png"), Image::edgeInsets(0, 2, 0, 2)),
        m_viewBar);
    background->setGeometry(m_viewBar->rect());

    auto* confirm = new Button(m_viewBar);
    confirm->setGeometry(QRectF(258, 6.5, 47, 27).toRect());
    const QMarginsF caps = Image::edgeInsets(5, 4, 5, 4);
    confirm->setBackgroundImage(
        CnHelperViews::resizeSourceWithImageNameWithInsets(QStringLiteral("pick_time_btn_normal.png"), caps),
        Button::State::Normal);
    confirm->setBackgroundImage(
        CnHelperViews::resizeSourceWithImageNameWithInsets(QStringLiteral("pick_time_btn_press.png"), caps),
        Button::State::Highlighted);
    confirm->titleLabel()->setFont(Font::systemFontOfSize(12));
    confirm->titleLabel()->setShadowOffset({ 0, -1 });
    confirm->setTitleColor(Qt::white, Button::State::Normal);
    confirm->setTitleShadowColor(kConfirmShadow, Button::State::Normal);
    confirm->setTitle(Localization::text("确定"), Button::State::Normal);
    connect(confirm, &Button::clicked, this, &NewLoginViewController::pickViewConfirm);
    m_viewBar->show();
    // Raising the bar keeps it above the picker and the screen's other children.
    m_viewBar->raise();
}

// Up: the picker rests on the view's bottom with the bar on it; down: both go back below the screen.
void NewLoginViewController::slide(bool up)
{
    // Each slide starts from the current positions, so a slide reversed mid-way continues from
    // where the views are. For a view 480 high, sliding up moves the picker to y 340 and the bar
    // to y 300.
    const int pickerFrom = m_pickCountry->y();
    const int barFrom = m_viewBar->y();
    const int pickerTo = up ? height() - kPickerHeight : hiddenPickerY();
    const int barTo = up ? height() - kPickerHeight - kBarHeight : hiddenBarY();
    // The lambdas hold QPointer copies, so a frame after a widget is destroyed moves nothing.
    // Storing the new animations in the members replaces any earlier ones.
    const QPointer<PickerView> picker = m_pickCountry;
    const QPointer<QWidget> bar = m_viewBar;
    m_pickerSlide = Animation::run(m_pickCountry, kPickerSlideMs, QEasingCurve::InOutQuad, [=](qreal progress) {
        if (picker)
            picker->move(0, qRound(pickerFrom + (pickerTo - pickerFrom) * progress));
    });
    m_barSlide = Animation::run(m_viewBar, kPickerSlideMs, QEasingCurve::InOutQuad, [=](qreal progress) {
        if (bar)
            bar->move(0, qRound(barFrom + (barTo - barFrom) * progress));
    });
}

void NewLoginViewController::pickViewConfirm()
{
    if (!m_pickCountry || !m_viewBar)
        return;
    // The slide down runs only when the bar is fully up.
    if (m_viewBar->y() == height() - kPickerHeight - kBarHeight)
        slide(false);
    // value() on a row outside the list gives an invalid variant, hence an empty map. In that case
    // the method returns and the stored region stays unchanged.
    const QVariantMap region = m_marrCountry.value(m_pickCountry->selectedRowInComponent(0)).toMap();
    if (region.isEmpty())
        return;
    m_currentCountryName = region.value(SignInRules::kRegionNameKey).toString();
    m_currentCountryCode = region.value(SignInRules::kRegionCodeKey).toString();
    showRegion();
    // The chosen region is saved so loadRegion restores it the next time the screen loads.
    SignInStore::saveRegion({ m_currentCountryName, m_currentCountryCode });
}

void NewLoginViewController::pickViewCancle()
{
    if (m_viewBar && m_viewBar->y() == height() - kPickerHeight - kBarHeight)
        slide(false);
}

int NewLoginViewController::numberOfComponentsInPickerView(PickerView* pickerView)
{
    Q_UNUSED(pickerView)
    return 1;
}

// The row count is zero until btnCountryClick first fills m_marrCountry.
int NewLoginViewController::pickerViewNumberOfRowsInComponent(PickerView* pickerView, int component)
{
    Q_UNUSED(pickerView)
    Q_UNUSED(component)
    return int(m_marrCountry.size());
}

// An entry's name; an entry that is a plain text shows as it is, anything else as an empty row.
PickerRow NewLoginViewController::pickerViewRowForComponent(PickerView* pickerView, int row, int component)
{
    Q_UNUSED(pickerView)
    Q_UNUSED(component)
    const QVariant entry = m_marrCountry.value(row);
    QString title;
    // Map entries show their name stored under kRegionNameKey.
    if (entry.typeId() == QMetaType::QVariantMap)
        title = entry.toMap().value(SignInRules::kRegionNameKey).toString();
    else if (entry.typeId() == QMetaType::QString)
        title = entry.toString();
    return { title, Qt::black, Font::systemFontOfSize(20), Qt::AlignCenter };
}

} // namespace lantu
