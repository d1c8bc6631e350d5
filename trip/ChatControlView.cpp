/*
 * Builds the chat input bar from a mode button at x 0, a 192-point middle slot shared by the text
 * field and the hold-to-talk area, and a camera or call button at x 256, and drives them through
 * button tags. The switch button's tag holds the current mode, so buttonClick and isRecordMode
 * read the state from it. Keyboard notifications from its own field slide the bar relative to its
 * stored rest frame and swap the right button's images, and a hiding keyboard returns the bar to
 * record mode. An event filter on the hold area turns touches into one start and one finish per
 * hold. A picked picture is read, saved in the photo folder under a name from
 * CnHelper::stringWithUUID, and reported to the delegate.
 */
#include "trip/ChatControlView.h"

#include "app/AppDelegate.h"
#include "foundation/CnHelper.h"
#include "foundation/ui/TouchTracking.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/views/Button.h"
#include "platform/views/Font.h"
#include "platform/views/ImagePicker.h"
#include "platform/views/ImageView.h"
#include "platform/views/KeyboardNotifications.h"
#include "platform/views/Label.h"
#include "platform/views/View.h"
#include "trip/ChatPicture.h"

#include <QEvent>
#include <QLineEdit>
#include <QPalette>

namespace lantu {

namespace {

void setImages(Button* button, const char* normal, const char* pressed)
{
    button->setImage(Image::named(QString::fromLatin1(normal)), Button::State::Normal);
    button->setImage(Image::named(QString::fromLatin1(pressed)), Button::State::Highlighted);
}

void setPattern(QWidget* view, const QString& imageName)
{
    QPalette colours = view->palette();
    colours.setBrush(QPalette::Window, Image::named(imageName).patternBrush());
    view->setPalette(colours);
    // Without auto-fill the palette's Window brush is not painted, so the tiled pattern would not
    // show.
    view->setAutoFillBackground(true);
}

// A view at alpha 0 takes no touches, as on the phone.
void setShownAlpha(QWidget* view, double alpha)
{
    View::setAlpha(view, alpha);
    // Hidden below 0.01 so a faded-out view stops taking clicks; the switch animations keep the
    // incoming view at 0.02 or more so it stays visible from the first frame.
    view->setVisible(alpha > 0.01);
}

} // namespace

ChatControlView::ChatControlView(const QRect& frame, bool isAssistant, QWidget* parent)
    : QWidget(parent)
    , m_isAssistant(isAssistant)
    , m_originFrame(frame)
{
    setGeometry(frame);
    buildLayout();
    // Both observers are registered with this as owner, so the destructor can remove them
    // together; the handlers ignore notifications for any other field.
    NotificationCenter* center = NotificationCenter::defaultCenter();
    const auto show = [this](const Notification& notification) { keyboardWillShow(notification); };
    center->addObserver(this, KeyboardNotifications::kWillShowNotification, show);
    center->addObserver(
        this, KeyboardNotifications::kWillHideNotification, [this](const Notification& n) { keyboardWillHide(n); });
}

ChatControlView::~ChatControlView()
{
    // Removing by owner drops both keyboard observers, so the centre no longer calls lambdas that
    // capture this.
    NotificationCenter::defaultCenter()->removeObserver(this);
}

void ChatControlView::buildLayout()
{
    m_switchBtn = new Button(this);
    m_switchBtn->setGeometry(0, 8, 64, 43);
    setImages(m_switchBtn, "chat_btn_text_normal.png", "chat_btn_text_press.png");
    View::setTag(m_switchBtn, TagRecordMode);
    // The button itself is passed so buttonClick can branch on its current tag, which
    // switch2TextField and switch2Recorder rewrite.
    connect(m_switchBtn, &Button::clicked, this, [this] { buttonClick(m_switchBtn); });

    m_textBackground = new QWidget(this);
    m_textBackground->setGeometry(64, 8, 192, 43);
    setPattern(m_textBackground, QStringLiteral("text_1.png"));
    m_messageField = new QLineEdit(m_textBackground);
    m_messageField->setGeometry(5, 7, 182, 33);
    m_messageField->setFrame(false);
    m_messageField->setFont(Font::systemFontOfSize(16));
    m_messageField->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(m_messageField, &QLineEdit::returnPressed, this, [this] {
        if (m_delegate)
            m_delegate->chatControlPannelSendMessage(this, m_messageField->text());
        // Cleared after reporting, with or without a delegate, so each return reports only what
        // was typed since the last one.
        m_messageField->clear();
    });
    // The bar starts in record mode: the text area is faded out and, through setShownAlpha,
    // hidden.
    setShownAlpha(m_textBackground, 0);

    m_voiceRecorder = new QWidget(this);
    m_voiceRecorder->setGeometry(64, 0, 192, 51);
    View::setTag(m_voiceRecorder, TagHoldArea);
    setHoldBackground(false);
    TouchTracking::acceptTouches(m_voiceRecorder);
    // Touch tracking plus this filter turn presses on the hold area into talkTouchDown and
    // talkTouchUp.
    m_voiceRecorder->installEventFilter(this);
    auto* mic = new ImageView(Image::named(QStringLiteral("mic.png")), m_voiceRecorder);
    mic->adjustSize();
    // Centres the microphone on the point (96, 25) of the 192 by 51 area.
    mic->move(96 - mic->width() / 2, 25 - mic->height() / 2);
    auto* label = new Label(m_voiceRecorder);
    label->setGeometry(0, 0, 192, 51);
    label->setText(Localization::text("按住           说话"));
    label->setTextColor(Qt::white);
    label->setFont(Font::boldSystemFontOfSize(20));
    label->setTextAlignment(Qt::AlignCenter);
    label->setShadowColor(QColor::fromRgbF(36 / 255.0, 75 / 255.0, 14 / 255.0, 1));
    label->setShadowOffset(QPointF(0, 1));
    // The label covers the whole area, so it must let mouse events through to the filtered hold
    // area.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_picTaker = new Button(this);
    m_picTaker->setGeometry(256, 8, 64, 43);
    // This tag is never changed later; buttonClick uses it to choose between the photo sheet and a
    // call request.
    View::setTag(m_picTaker, m_isAssistant ? TagCamera : TagCall);
    setRightButtonImages(false);
    connect(m_picTaker, &Button::clicked, this, [this] { buttonClick(m_picTaker); });
}

void ChatControlView::setRightButtonImages(bool keyboardUp)
{
    // Four image pairs: camera or phone, each in a keyboard-up and a keyboard-down variant.
    if (m_isAssistant)
        keyboardUp ? setImages(m_picTaker, "text_btn_camera_normal.png", "text_btn_camera_press.png")
                   : setImages(m_picTaker, "chat_btn_camera_normal.png", "chat_btn_camera_press.png");
    else
        keyboardUp ? setImages(m_picTaker, "text_btn_phone_normal.png", "text_btn_phone_press.png")
                   : setImages(m_picTaker, "chat_btn_phone_normal1.png", "chat_btn_phone_press1.png");
}

void ChatControlView::setHoldBackground(bool on)
{
    setPattern(
        m_voiceRecorder, on ? QStringLiteral("hold_to_talk_on_2.png") : QStringLiteral("hold_to_talk_off_2.png"));
}

Button* ChatControlView::switchBtn() const
{
    return m_switchBtn;
}

QWidget* ChatControlView::voiceRecorder() const
{
    return m_voiceRecorder;
}

QLineEdit* ChatControlView::messageField() const
{
    return m_messageField;
}

Button* ChatControlView::picTaker() const
{
    return m_picTaker;
}

bool ChatControlView::isRecordMode() const
{
    // Read from the tag, which is set at the start of a switch, so the mode changes at once rather
    // than when the fade ends.
    return View::tag(m_switchBtn) == TagRecordMode;
}

void ChatControlView::hideKeyboard()
{
    if (m_messageField->hasFocus())
        m_messageField->clearFocus();
}

void ChatControlView::switch2TextField()
{
    View::setTag(m_switchBtn, TagTextMode);
    setImages(m_switchBtn, "micreturn_normal.png", "micreturn_press.png");
    // Shown before the fade starts; the 0.02 floor keeps it above setShownAlpha's 0.01 cutoff when
    // p is 0.
    m_textBackground->setVisible(true);
    m_switchAnimation = Animation::run(this, kSwitchMs, QEasingCurve::InOutQuad, [this](qreal p) {
        setShownAlpha(m_textBackground, qMax(0.02, p));
        setShownAlpha(m_voiceRecorder, 1 - p);
    });
    m_messageField->setFocus();
}

void ChatControlView::switch2Recorder()
{
    View::setTag(m_switchBtn, TagRecordMode);
    setImages(m_switchBtn, "chat_btn_text_normal.png", "chat_btn_text_press.png");
    m_voiceRecorder->setVisible(true);
    m_switchAnimation = Animation::run(this, kSwitchMs, QEasingCurve::InOutQuad, [this](qreal p) {
        setShownAlpha(m_textBackground, 1 - p);
        setShownAlpha(m_voiceRecorder, qMax(0.02, p));
    });
    // Leaving text mode also takes focus from the field.
    hideKeyboard();
}

void ChatControlView::buttonClick(Button* sender)
{
    // TagTextMode and TagRecordMode name the mode on show, so a click on the switch button changes
    // to the other mode.
    switch (View::tag(sender)) {
    case TagTextMode:
        switch2Recorder();
        break;
    case TagRecordMode:
        switch2TextField();
        break;
    case TagCamera:
        hideKeyboard();
        showPhotoSheet();
        break;
    case TagCall:
        if (m_delegate)
            m_delegate->chatControlPannelMakeCall(this);
        break;
    default:
        break;
    }
}

void ChatControlView::talkTouchDown()
{
    // The m_holding guard pairs start and finish: a second Began while held, or a release after
    // Hide already ended the hold, reports nothing.
    if (m_holding)
        return;
    m_holding = true;
    setHoldBackground(true);
    if (m_delegate)
        m_delegate->chatControlPannelRecordDidStart(this);
}

void ChatControlView::talkTouchUp()
{
    if (!m_holding)
        return;
    m_holding = false;
    setHoldBackground(false);
    if (m_delegate)
        m_delegate->chatControlPannelRecordDidFinished(this);
}

// Released inside or outside, cancelled, or the area hidden while held: each ends the hold.
bool ChatControlView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_voiceRecorder)
        return QWidget::eventFilter(watched, event);
    // These end a hold that never got its release; returning false lets the widget still handle
    // them.
    if (event->type() == QEvent::Hide || event->type() == QEvent::UngrabMouse) {
        talkTouchUp();
        return false;
    }
    const std::optional<TouchTracking::Touch> touch = TouchTracking::touchOf(event);
    // Events that touchOf does not map to a touch pass through unchanged.
    if (!touch)
        return false;
    switch (touch->phase) {
    case TouchTracking::Phase::Began:
        talkTouchDown();
        return true;
    case TouchTracking::Phase::Ended:
    case TouchTracking::Phase::Cancelled:
        talkTouchUp();
        return true;
    case TouchTracking::Phase::Moved:
        // Moves are consumed and do not end the hold; only an end, a cancel or one of the events
        // above does.
        return true;
    }
    return false;
}

void ChatControlView::keyboardWillShow(const Notification& notification)
{
    // The centre sends keyboard notifications for every field; only this bar's own field moves it.
    if (notification.object != m_messageField)
        return;
    const qreal height = notification.userInfo.value(KeyboardNotifications::kFrameEndKey).toRect().height();
    const double duration = notification.userInfo.value(KeyboardNotifications::kAnimationDurationKey).toDouble();
    if (m_delegate)
        m_delegate->chatControlPannelKeyboardWillAppear(this, height, duration);
    // Reckoned from the rest frame, not the current one, so repeated shows do not add up: a rest y
    // of 400 with a 216-point keyboard gives y 184.
    slideTo(QRect(0, m_originFrame.y() - int(height), m_originFrame.width(), m_originFrame.height()), duration);
    setRightButtonImages(true);
}

void ChatControlView::keyboardWillHide(const Notification& notification)
{
    if (notification.object != m_messageField)
        return;
    const double duration = notification.userInfo.value(KeyboardNotifications::kAnimationDurationKey).toDouble();
    if (m_delegate)
        m_delegate->chatControlPannelKeyboardWillDisAppear(this, duration);
    slideTo(m_originFrame, duration);
    setRightButtonImages(false);
    // Losing the keyboard always puts the bar back in hold-to-talk mode.
    switch2Recorder();
}

void ChatControlView::slideTo(const QRect& frame, double duration)
{
    const QRect from = geometry();
    m_slide = Animation::run(this, qint64(duration * 1000), QEasingCurve::OutCubic, [this, from, frame](qreal p) {
        // Only y is interpolated; width and height take the target values at once.
        setGeometry(QRect(from.x(), int(from.y() + (frame.y() - from.y()) * p), frame.width(), frame.height()));
    });
}

void ChatControlView::showPhotoSheet()
{
    auto* sheet = new ActionSheet(Localization::text("请选择图片来源"), this, Localization::text("取消"), QString(),
        { Localization::text("相册"), Localization::text("拍照") });
    sheet->showInView(this);
}

void ChatControlView::actionSheetClickedButtonAtIndex(ActionSheet* actionSheet, int buttonIndex)
{
    // Any index other than cancel is passed on; openPicker treats 0 as the photo library and every
    // other value as the camera.
    if (buttonIndex == actionSheet->cancelButtonIndex())
        return;
    openPicker(buttonIndex);
}

// A source the machine lacks does nothing and says nothing.
void ChatControlView::openPicker(int source)
{
    ImagePicker* picker = ImagePicker::instance();
    const auto type = source == 0 ? ImagePicker::SourceType::PhotoLibrary : ImagePicker::SourceType::Camera;
    if (!picker->isSourceTypeAvailable(type))
        return;
    // The new-message banner stays off while the picker covers the window.
    AppDelegate* app = AppDelegate::sharedDelegate();
    if (app)
        app->enableStatusBar(false);
    picker->pick(this, type, [this](const std::optional<QString>& path) {
        // The status bar comes back before the result is handled, whatever the picker returned.
        if (AppDelegate* app = AppDelegate::sharedDelegate())
            app->enableStatusBar(true);
        didPickImage(path);
    });
}

void ChatControlView::didPickImage(const std::optional<QString>& path)
{
    // No path means nothing was picked, and the delegate is not told.
    if (!path)
        return;
    const std::optional<QImage> picture = ChatPicture::readPicked(*path);
    // The picture is saved before the delegate is checked, so the file is written whether or not a
    // delegate exists.
    const std::optional<ChatPicture::Saved> saved = picture
        ? ChatPicture::save(*picture, CnHelper::getTakePhotoFolder(), CnHelper::stringWithUUID())
        : std::nullopt;
    if (!m_delegate)
        return;
    // Only an unreadable picture is reported as such; if saving fails, the delegate hears nothing.
    if (!picture)
        m_delegate->chatControlPannelPhotoUnreadable(this);
    else if (saved)
        m_delegate->chatControlPannelTakePhoto(this, saved->path, saved->landscape);
}

} // namespace lantu
