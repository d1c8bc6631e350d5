#include "ride/DestinationViewController.h"

#include "foundation/CnHelper.h"
#include "foundation/CnLoginInfo.h"
#include "foundation/ui/CnHelperViews.h"
#include "platform/Localization.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "platform/views/Button.h"
#include "platform/views/Font.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/PickerView.h"
#include "platform/views/View.h"
#include "ride/PublishRequest.h"

namespace lantu {

namespace {

// The look of a time button: which side, and whether it is the chosen one.
void applyTimeButtonLook(Button* button, bool left, bool selected)
{
    const QString side = left ? QStringLiteral("left") : QStringLiteral("right");
    const QMarginsF caps = left ? Image::edgeInsets(0, 10, 0, 2) : Image::edgeInsets(0, 2, 0, 10);
    const Image chosen
        = CnHelperViews::resizeSourceWithImageNameWithInsets(QStringLiteral("btn_time_%1_select").arg(side), caps);
    const Image normal
        = CnHelperViews::resizeSourceWithImageNameWithInsets(QStringLiteral("btn_time_%1_normal").arg(side), caps);
    button->setBackgroundImage(selected ? chosen : normal, Button::State::Normal);
    button->setBackgroundImage(chosen, Button::State::Highlighted);
    button->setImage(selected ? Image::named(QStringLiteral("ico_select")) : Image(), Button::State::Normal);
    button->setTitleColor(selected ? QColor(92, 162, 6) : QColor(Qt::black), Button::State::Normal);
    button->setTitleShadowColor(QColor(255, 255, 255, 204), Button::State::Normal);
    button->titleLabel()->setShadowOffset(selected ? QPointF(0, 1) : QPointF(0, 0));
    button->setTitleEdgeInsets(selected ? QMarginsF(8, 0, 0, 0) : QMarginsF());
}

} // namespace

QDateTime DestinationViewController::currentTime() const
{
    return QDateTime::fromMSecsSinceEpoch(Scheduler::instance()->now());
}

// A new screen asks for a ride now.
void DestinationViewController::initDate()
{
    QVariantMap& record = CnLoginInfo::instance()->orderInfo();
    record.insert(QStringLiteral("stime"), BookingClock::kImmediateSeconds * 1000.0);
    record.insert(QStringLiteral("isnormalorder"), true);
    m_refTime = currentTime();
    m_now = m_refTime;
}

void DestinationViewController::chooseImmediatCallTaxi(QObject*)
{
    m_isDateOrder = false;
    m_timeAfter = BookingClock::kImmediateSeconds;
    m_dateCallBtn->setTitle(Localization::text("预约用车"), Button::State::Normal);
    setTimeButtonLooks();
}

// Only a confirmed picker changes the time.
void DestinationViewController::chooseDateCallTaxi(QObject* sender)
{
    m_isDateOrder = true;
    setTimeButtonLooks();
    if (sender)
        showPicker(true);
}

void DestinationViewController::setTimeButtonLooks()
{
    applyTimeButtonLook(m_immediateCallBtn, true, !m_isDateOrder);
    applyTimeButtonLook(m_dateCallBtn, false, m_isDateOrder);
}

// The dimming cover and the holder with its bar and done button, just below the screen's bottom edge.
void DestinationViewController::createPicker()
{
    m_dayArray = BookingClock::dayRows();
    m_hourArray = BookingClock::hourRows(CnHelper::getSystemLanguage() == 2);
    m_minuteArray = BookingClock::minuteRows();

    m_coverView = new QWidget(this);
    m_coverView->setGeometry(rect());
    m_coverView->setStyleSheet(QStringLiteral("background: black;"));
    m_coverView->setAttribute(Qt::WA_StyledBackground);
    View::setAlpha(m_coverView, 0);
    m_coverView->hide();

    m_pickerHolder = new QWidget(this);
    m_pickerHolder->setGeometry(0, height(), width(), kPickerHolderHeight);
    auto* bar = new ImageView(m_pickerHolder);
    bar->setGeometry(0, 0, width(), 40);
    bar->setImage(CnHelperViews::resizeSourceWithImageNameWithInsets(
        QStringLiteral("pick_time_top.png"), Image::edgeInsets(0, 2, 0, 2)));
    auto* done = new Button(m_pickerHolder);
    done->setGeometry(width() - 62, 6, 47, 27);
    done->setTitle(Localization::text("确定"), Button::State::Normal);
    done->titleLabel()->setFont(Font::systemFontOfSize(12));
    const QMarginsF caps = Image::edgeInsets(5, 4, 5, 4);
    done->setBackgroundImage(
        CnHelperViews::resizeSourceWithImageNameWithInsets(QStringLiteral("pick_time_btn_normal.png"), caps),
        Button::State::Normal);
    done->setBackgroundImage(
        CnHelperViews::resizeSourceWithImageNameWithInsets(QStringLiteral("pick_time_btn_press.png"), caps),
        Button::State::Highlighted);
    done->setTitleColor(Qt::white, Button::State::Normal);
    done->setTitleShadowColor(QColor(49, 93, 0), Button::State::Normal);
    done->titleLabel()->setShadowOffset({ 0, -1 });
    connect(done, &Button::clicked, this, &DestinationViewController::finishPicker);

    m_picker = new PickerView(m_pickerHolder);
    m_picker->setGeometry(0, 40, width(), 216);
    m_picker->setDelegate(this);
    m_picker->setShowsSelectionIndicator(true);
    m_picker->setBackgroundColor(Qt::white);
}

// The picker measures from the moment it comes up; the selection then keeps to the selectable slots. Its rows
// look as they will once the selection has moved, at the end of the slide.
void DestinationViewController::showPicker(bool show)
{
    if (show) {
        m_now = currentTime();
        m_wheelRows = selectedRows();
        m_wheel = restingWheels();
        m_picker->reloadAllComponents();
        m_coverView->show();
        m_coverView->raise();
        m_pickerHolder->raise();
    }
    const int fromY = m_pickerHolder->y();
    const int toY = show ? height() - kPickerHolderHeight : height();
    const double fromAlpha = View::alpha(m_coverView);
    const double toAlpha = show ? 0.5 : 0.0;
    m_pickerSlide = Animation::run(
        this, kPickerSlideMs, QEasingCurve::InOutQuad,
        [this, fromY, toY, fromAlpha, toAlpha](qreal progress) {
            m_pickerHolder->move(0, fromY + qRound((toY - fromY) * progress));
            View::setAlpha(m_coverView, fromAlpha + (toAlpha - fromAlpha) * progress);
        },
        [this, show] {
            if (show)
                adjustRows();
            else
                m_coverView->hide();
        });
}

int DestinationViewController::numberOfComponentsInPickerView(PickerView*)
{
    return 3;
}

int DestinationViewController::pickerViewNumberOfRowsInComponent(PickerView*, int component)
{
    switch (component) {
    case 0:
        return int(m_dayArray.size());
    case 1:
        return int(m_hourArray.size());
    case 2:
        return int(m_minuteArray.size());
    default:
        return 0;
    }
}

PickerRow DestinationViewController::pickerViewRowForComponent(PickerView*, int row, int component)
{
    const QStringList* rows[] = { &m_dayArray, &m_hourArray, &m_minuteArray };
    PickerRow look;
    if (component < 0 || component > 2)
        return look;
    look.text = rows[component]->value(row);
    look.font = Font::boldSystemFontOfSize(22);
    look.color = BookingClock::offers(m_now, m_wheel, component, row) ? QColor(Qt::black) : QColor(Qt::lightGray);
    return look;
}

void DestinationViewController::pickerViewDidSelectRowInComponent(PickerView*, int, int)
{
    adjustRows();
}

BookingClock::Rows DestinationViewController::selectedRows() const
{
    return { m_picker->selectedRowInComponent(0), m_picker->selectedRowInComponent(1),
        m_picker->selectedRowInComponent(2) };
}

// A wheel still on its way has its row selected already, so a turn not yet told is read with the rest.
BookingClock::Adjusted DestinationViewController::restingWheels() const
{
    return BookingClock::adjustRows(m_now, selectedRows(), m_wheelRows);
}

// A row the day does not have moves the selection past it the way the wheel turned, past midnight too, so a
// column may turn the other way.
void DestinationViewController::adjustRows()
{
    const BookingClock::Rows selected = selectedRows();
    m_wheel = restingWheels();
    m_wheelRows = m_wheel.selected;
    m_picker->reloadAllComponents();
    if (selected.day != m_wheel.selected.day)
        m_picker->selectRowInComponentAnimated(m_wheel.selected.day, 0, true);
    if (selected.hour != m_wheel.selected.hour)
        m_picker->selectRowInComponentAnimated(m_wheel.selected.hour, 1, true);
    if (selected.minute != m_wheel.selected.minute)
        m_picker->selectRowInComponentAnimated(m_wheel.selected.minute, 2, false);
}

void DestinationViewController::finishPicker()
{
    const QDateTime confirmed = currentTime();
    m_timeAfter = BookingClock::calcTimeHourMinute(m_now, restingWheels().selected, confirmed);
    // The seconds count from here; a booking more than an hour ahead is reckoned from the same moment.
    m_now = confirmed;
    showPicker(false);
    setDateCallTime();
}

// A spoken request cannot be booked: the passenger is told it becomes a typed one.
void DestinationViewController::setDateCallTime()
{
    const QDateTime now = currentTime();
    // Rounded: the seconds to a slot are whole milliseconds that binary fractions only approach, and cut off they
    // would show the minute before the slot.
    m_dateCallBtn->setTitle(CnHelper::orderTimerStringFromDate2ToDate(now, now.addMSecs(qRound64(m_timeAfter * 1000))),
        Button::State::Normal);
    if (m_type != PublishRequest::ModeVoice)
        return;
    auto* alert = new AlertView(Localization::text("提示"), Localization::text("时间超过20分钟，只能发文字单哦"), this,
        Localization::text("确定"));
    alert->setTag(kSkipTextOrderAlertTag);
    showAlert(alert);
}

void DestinationViewController::skipTextOrder()
{
    if (m_type != PublishRequest::ModeVoice)
        return;
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    defaults->setObjectForKey(1, kOrderModeKey);
    defaults->synchronize();
    m_type = PublishRequest::ModeText;
    m_headBackView->show();
    if (m_bottomImgView)
        m_bottomImgView->hide();
    const int rise = m_headBackView->height();
    const int startY = m_immediateCallBtn->y();
    m_modeSlide = Animation::run(this, kSkipTextOrderMs, QEasingCurve::InOutQuad, [this, rise, startY](qreal progress) {
        moveControlsBy(startY + qRound(rise * progress) - m_immediateCallBtn->y());
    });
}

} // namespace lantu
