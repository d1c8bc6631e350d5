/*
 * Screenshots of single widgets, each placed on one titled screen inside a navigation controller:
 * text fields, progress rings at four elapsed times, two-label toggles, a cover view with a hint,
 * and the booking time wheels. The wheels come from BookingWheels, a picker delegate. It asks
 * BookingClock for the adjusted selection and for which rows are offered at a given moment in a
 * given time zone, and greys the rest.
 */
#include "foundation/ui/BaseViewController.h"
#include "foundation/ui/CircularProgressView.h"
#include "foundation/ui/CnTextField.h"
#include "foundation/ui/CoverView.h"
#include "foundation/ui/TwinLabelToggle.h"
#include "platform/Localization.h"
#include "platform/views/Font.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/PickerView.h"
#include "platform/views/Window.h"
#include "ride/BookingClock.h"
#include "tests/screens/ScreenShot.h"
#include "tests/support/TestEnvironment.h"

#include <QTimeZone>

using namespace lantu;

namespace {

// A window whose navigation controller shows one titled screen; the widgets go onto that screen.
std::unique_ptr<Window> windowWithScreen(const char* title, BaseViewController** screen)
{
    auto window = std::make_unique<Window>();
    *screen = new BaseViewController;
    (*screen)->setTitleText(Localization::text(title));
    window->setRootViewController(new NavigationController(*screen));
    window->makeKeyAndVisible();
    return window;
}

// Adds a shown 13-point grey label to the parent and returns it, so callers can restyle it.
Label* caption(QWidget* parent, const QRect& frame, const QString& text)
{
    auto* label = new Label(parent);
    label->setGeometry(frame);
    label->setFont(Font::systemFontOfSize(13));
    label->setTextColor(QColor(90, 90, 90));
    label->setText(text);
    label->show();
    return label;
}

const ScreenShot textFields("widget_text_fields", [](TestEnvironment&) -> std::unique_ptr<QWidget> {
    BaseViewController* screen = nullptr;
    auto window = windowWithScreen("登录", &screen);
    auto* mobile = new CnTextField(QRect(20, 30, 280, 40), screen);
    mobile->setPlaceholderText(Localization::text("请输入手机号码"));
    auto* code = new CnTextField(QRect(20, 85, 160, 40), screen);
    code->setText(QStringLiteral("638215"));
    // The third field takes insets, 30 on the left and 10 on the right, which the caption below
    // labels.
    auto* address = new CnTextField(QRect(20, 140, 280, 40), { .dleft = 30, .dright = 10 }, screen);
    address->setText(Localization::text("浙江省杭州市西湖区文三路90号"));
    caption(screen, QRect(20, 185, 280, 20), Localization::text("左边距 30"));
    // The fields are shown only after all three exist; the casts give the initializer list a
    // single element type.
    for (QWidget* field :
        { static_cast<QWidget*>(mobile), static_cast<QWidget*>(code), static_cast<QWidget*>(address) })
        field->show();
    return window;
});

const ScreenShot progressRings("widget_progress_ring", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    BaseViewController* screen = nullptr;
    auto window = windowWithScreen("语音打车", &screen);
    const QColor green(86, 164, 44);
    const qint64 elapsed[] = { 0, 2500, 5000, 7500 };
    QList<CircularProgressView*> rings;
    for (int i = 0; i < 4; ++i) {
        auto* ring = new CircularProgressView(QRect(20 + i * 72, 40, 64, 64), green, 6, 10, screen);
        ring->show();
        rings.append(ring);
        // Captions read elapsed[i] / 1000: 0, 2.5, 5 and 7.5 seconds.
        caption(screen, QRect(20 + i * 72, 110, 64, 20), QStringLiteral("%1 秒").arg(elapsed[i] / 1000.0))
            ->setTextAlignment(Qt::AlignCenter);
    }
    // Each ring starts later, so that after 7.5 seconds they show 7.5, 5, 2.5 and 0.03 seconds gone.
    qint64 now = 0;
    for (int i = 3; i >= 0; --i) {
        // Ring i starts when the clock reaches 7500 - elapsed[i]. Traced: i=3 advances 0 and
        // plays; i=2 advances 2500 (now 2500); i=1 advances 2500 (now 5000); i=0 advances 2500
        // (now 7500) and plays with no time left.
        environment.scheduler().advance(7500 - elapsed[i] - now);
        now = 7500 - elapsed[i];
        rings[i]->play();
    }
    return window;
});

const ScreenShot twinToggles("widget_twin_label_toggle", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    BaseViewController* screen = nullptr;
    auto window = windowWithScreen("发布打车", &screen);
    const QString on = Localization::text("愿拼车 ");
    const QString off = Localization::text(" 不拼车");
    // Both carpool toggles share the same two texts; only the second is set on. The plain pair
    // below uses the default look.
    auto* carpoolOff = new TwinLabelToggle(QRect(20, 30, 79, 28), { .leftText = on, .rightText = off }, screen);
    auto* carpoolOn = new TwinLabelToggle(QRect(120, 30, 79, 28), { .leftText = on, .rightText = off }, screen);
    carpoolOn->setOn(true);
    auto* plainOff = new TwinLabelToggle(QRect(20, 80, 79, 28), TwinLabelToggle::Look {}, screen);
    auto* plainOn = new TwinLabelToggle(QRect(120, 80, 79, 28), TwinLabelToggle::Look {}, screen);
    plainOn->setOn(true);
    auto* gliding = new TwinLabelToggle(QRect(220, 80, 79, 28), TwinLabelToggle::Look {}, screen);
    // Started animated, then the clock advances half the glide time, so this toggle is caught
    // mid-slide.
    gliding->setOnAnimated(true, true);
    environment.scheduler().advance(TwinLabelToggle::kGlideMs / 2);
    for (QWidget* toggle : { carpoolOff, carpoolOn, plainOff, plainOn, gliding })
        toggle->show();
    caption(screen, QRect(220, 36, 90, 20), Localization::text("拼车开关"));
    caption(screen, QRect(220, 112, 90, 20), Localization::text("滑动中"));
    return window;
});

const ScreenShot cover("widget_cover_view", [](TestEnvironment&) -> std::unique_ptr<QWidget> {
    BaseViewController* screen = nullptr;
    auto window = windowWithScreen("发布打车", &screen);
    auto* field = new CnTextField(QRect(20, 30, 280, 40), screen);
    field->setPlaceholderText(Localization::text("您要去哪儿"));
    field->show();
    // The cover view is a child of the window rather than the screen, and spans the whole window
    // rect.
    auto* coverView = new CoverView(window->rect(), window.get());
    auto* hint = caption(coverView, QRect(20, 150, 280, 30), Localization::text("点击任意位置关闭提示"));
    hint->setTextColor(Qt::white);
    hint->setFont(Font::boldSystemFontOfSize(17));
    hint->setTextAlignment(Qt::AlignCenter);
    coverView->show();
    return window;
});

// The booking wheels at a moment of a zone, as the publishing screen adjusts them: rows out of reach, and
// rows of times the day does not have, are grey.
class BookingWheels final : public QObject, public PickerViewDelegate
{
public:
    // The selection is adjusted against now once, at construction. selected() then gives the
    // adjusted rows the picker is set to.
    BookingWheels(const QDateTime& now, const BookingClock::Rows& selected)
        : m_now(now)
        , m_wheel(BookingClock::adjustRows(now, selected))
    {
    }

    const BookingClock::Rows& selected() const { return m_wheel.selected; }

    // Three wheels, read by rows() as day, hour and minute.
    int numberOfComponentsInPickerView(PickerView*) override { return 3; }
    int pickerViewNumberOfRowsInComponent(PickerView*, int component) override { return int(rows(component).size()); }
    PickerRow pickerViewRowForComponent(PickerView*, int row, int component) override
    {
        // Rows that BookingClock does not offer for this moment and the adjusted wheel are light
        // grey; the others are black. All are bold 22 point.
        const bool offered = BookingClock::offers(m_now, m_wheel, component, row);
        return { rows(component).at(row), offered ? QColor(Qt::black) : QColor(Qt::lightGray),
            Font::boldSystemFontOfSize(22) };
    }

private:
    static QStringList rows(int component)
    {
        return component == 0 ? BookingClock::dayRows()
            : component == 1  ? BookingClock::hourRows(false)
                              : BookingClock::minuteRows();
    }

    QDateTime m_now;
    BookingClock::Adjusted m_wheel;
};

std::unique_ptr<QWidget> bookingWheels(const QDateTime& now, const BookingClock::Rows& selected)
{
    BaseViewController* screen = nullptr;
    auto window = windowWithScreen("终点和时间", &screen);
    auto* wheels = new BookingWheels(now, selected);
    auto* picker = new PickerView(screen);
    // Parenting the delegate to the picker ties its lifetime to the picker's.
    wheels->setParent(picker);
    picker->setGeometry(0, 160, 320, 216);
    picker->setShowsSelectionIndicator(true);
    picker->setDelegate(wheels);
    // Rows come from the adjusted selection rather than the one passed in, so the wheel shows
    // where BookingClock moved it.
    picker->selectRowInComponentAnimated(wheels->selected().day, 0, false);
    picker->selectRowInComponentAnimated(wheels->selected().hour, 1, false);
    picker->selectRowInComponentAnimated(wheels->selected().minute, 2, false);
    picker->show();
    return window;
}

// At 23:45 Beijing time: today is out of reach, every hour of tomorrow is offered.
const ScreenShot pickerWheels("widget_picker_view", [](TestEnvironment&) -> std::unique_ptr<QWidget> {
    return bookingWheels(QDateTime(QDate(2026, 12, 12), QTime(23, 45), QTimeZone("Asia/Shanghai")), { 1, 0, 0 });
});

// New York at 00:30 on the day its clocks spring forward: 02:50 chosen, the wheel shows 03:50 and 02 is grey.
const ScreenShot pickerWheelsSpringForward(
    "widget_picker_view_spring_forward", [](TestEnvironment&) -> std::unique_ptr<QWidget> {
        return bookingWheels(QDateTime(QDate(2026, 3, 8), QTime(0, 30), QTimeZone("America/New_York")), { 0, 2, 5 });
    });

} // namespace
