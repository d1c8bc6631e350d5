/*
 * Builds and runs the home screen's switch between text and voice ride requests and its voice
 * recorder. initRequestModeViews must run before initRecorderViews, which ends by calling
 * initVoiceRequest to create the VoiceRequest engine and connect every button to a
 * HomeViewController slot. Most of those slots only forward to the engine. The engine reports back
 * through HomeVoiceRequestView, and its voiceOverlayChanged redraws the recorder from the engine's
 * state in drawVoiceOverlay. setOrderMode and showVoiceView choose between text and voice entry by
 * showing or hiding the switches, the talk button and the pick-up field, and pulse flashes the
 * glow of the switch that is left to tap.
 */
#include "ride/HomeViewController.h"

#include "foundation/CityConfigHelper.h"
#include "foundation/ui/CircularProgressView.h"
#include "foundation/ui/CnHelperViews.h"
#include "foundation/ui/CnTextField.h"
#include "foundation/ui/CnToastView.h"
#include "foundation/ui/TouchTracking.h"
#include "platform/Analytics.h"
#include "platform/UserDefaults.h"
#include "platform/views/Button.h"
#include "platform/views/Font.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationBar.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Screen.h"
#include "platform/views/View.h"
#include "ride/HomeScreenRules.h"

namespace lantu {

namespace {

// One step of a glow's pulse: the alpha it goes to and how long it takes.
struct PulseStep
{
    qreal alpha;
    qint64 ms;
};

// Two flashes: fade in over 700 ms and out over 1000 ms, done twice, 3400 ms in all, so the glow
// ends invisible.
const QList<PulseStep> kPulse { { 1.0, 700 }, { 0.0, 1000 }, { 1.0, 700 }, { 0.0, 1000 } };

// The button is sized to its normal image and placed at the given top-left point, and the pressed
// image shows while it is held. It starts hidden, and callers show it when its mode needs it.
Button* iconButton(QWidget* parent, const QString& normal, const QString& pressed, const QPoint& at)
{
    auto* button = new Button(parent);
    const Image image = Image::named(normal);
    button->setBackgroundImage(image, Button::State::Normal);
    button->setBackgroundImage(Image::named(pressed), Button::State::Highlighted);
    button->setGeometry(QRect(at, image.size().toSize()));
    button->hide();
    return button;
}

// The glow is laid over its button's top-left corner and sized to its own image. It lets touches
// through to the button and starts fully transparent until pulse fades it in.
ImageView* glow(QWidget* button, const QString& name)
{
    auto* view = new ImageView(Image::named(name), button);
    view->setGeometry(QRect(QPoint(0, 0), view->image().size().toSize()));
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    View::setAlpha(view, 0);
    return view;
}

// Adds a black 15-point title, with a 20-point left title inset, to an ordinary iconButton.
Button* titledHalf(
    QWidget* parent, const QString& normal, const QString& pressed, const QPoint& at, const QString& title)
{
    Button* button = iconButton(parent, normal, pressed, at);
    button->setTitle(title, Button::State::Normal);
    button->setTitleColor(Qt::black, Button::State::Normal);
    button->titleLabel()->setFont(Font::systemFontOfSize(15));
    button->setTitleEdgeInsets(QMarginsF(20, 0, 0, 0));
    return button;
}

// Calls back when the watched widget's touch ends, inside or outside it: a button's released() also comes
// when the pointer leaves it while still held.
class TouchEndWatcher final : public QObject
{
public:
    // The watcher is parented to the watched widget, so it is deleted with that widget and callers
    // keep no pointer to it.
    TouchEndWatcher(QWidget* watched, std::function<void()> ended)
        : QObject(watched)
        , m_ended(std::move(ended))
    {
        TouchTracking::acceptTouches(watched);
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        const std::optional<TouchTracking::Touch> touch = TouchTracking::touchOf(event);
        if (touch && touch->phase == TouchTracking::Phase::Ended)
            m_ended();
        // Returning false lets the button still see every touch, so its pressed() and clicked()
        // keep working.
        return false;
    }

private:
    std::function<void()> m_ended;
};

} // namespace

// The voice request's view: the home screen's overlay, level icon, toasts and next step.
class HomeVoiceRequestView final : public VoiceRequestView
{
public:
    // The view is owned by the home controller through m_voiceView, so the reference stays valid
    // for as long as the view lives.
    explicit HomeVoiceRequestView(HomeViewController& home)
        : m_home(home)
    {
    }

    void voiceOverlayChanged() override { m_home.drawVoiceOverlay(); }
    void voiceLevelChanged(const QString& imageName) override
    {
        m_home.m_voicePeakImageView->setImage(Image::named(imageName));
    }
    void voiceWindowToast(const QString& text) override { CnToastView::showToastText(m_home.window(), text); }
    void voiceViewToast(const QString& text) override { CnToastView::toastInViewWithText(&m_home, text); }
    // Sets the mode directly rather than through setOrderMode, so nothing is stored and no views
    // change before moving on with no sender.
    void voiceConfirmed() override
    {
        m_home.m_orderMode = HomeScreenRules::VoiceMode;
        m_home.gotoNext(nullptr);
    }

private:
    HomeViewController& m_home;
};

// The switch buttons, their glows and the hold-to-talk button of the bottom bar; what they do comes with
// the voice request.
void HomeViewController::initRequestModeViews()
{
    // Both switches sit on the same spot, and setOrderMode shows only one of them at a time.
    m_wordBtn
        = iconButton(m_holderView, QStringLiteral("icon_word_normal"), QStringLiteral("icon_word_press"), { 9, 10 });
    m_voiceBtn
        = iconButton(m_holderView, QStringLiteral("icon_voice_normal"), QStringLiteral("icon_voice_press"), { 9, 10 });
    // Each glow is a child of its switch, so it moves and hides with it.
    m_lightImgView = glow(m_voiceBtn, QStringLiteral("icon_light"));
    m_lightWordImgView = glow(m_wordBtn, QStringLiteral("icon_word_light"));

    // Fills the bar to the right of the switches, starting at x 68, clear of the switch at x 9.
    m_talkBtn = new Button(m_holderView);
    m_talkBtn->setGeometry(68, 11, 225, 37);
    // These stretch insets keep the green image's corners intact when it is scaled to the button's
    // 225 by 37.
    const QMarginsF caps = Image::edgeInsets(10, 8, 10, 8);
    m_talkBtn->setBackgroundImage(
        CnHelperViews::resizeSourceWithImageNameWithInsets(QStringLiteral("dest_button_green.png"), caps),
        Button::State::Normal);
    m_talkBtn->setBackgroundImage(
        CnHelperViews::resizeSourceWithImageNameWithInsets(QStringLiteral("dest_button_green_press.png"), caps),
        Button::State::Highlighted);
    m_talkBtn->setTitle(QStringLiteral("按住语音叫车"), Button::State::Normal);
    m_talkBtn->setTitleColor(Qt::black, Button::State::Normal);
    m_talkBtn->titleLabel()->setFont(Font::boldSystemFontOfSize(18));
    // The inset moves the title right, clear of the microphone icon at x 45.
    m_talkBtn->setTitleEdgeInsets(QMarginsF(40, 0, 0, 0));
    m_talkBtn->titleLabel()->setShadowOffset({ 0, 1 });
    m_talkBtn->setTitleShadowColor(QColor::fromRgbF(0.801f, 0.938f, 0.465f), Button::State::Normal);
    m_talkBtn->setTitleShadowColor(QColor::fromRgbF(0.996f, 0.996f, 0.996f, 0.5f), Button::State::Highlighted);
    auto* microphone = new ImageView(Image::named(QStringLiteral("icon_green02")), m_talkBtn);
    microphone->setGeometry(QRect(QPoint(45, 8), microphone->image().size().toSize()));
    // Touches on the icon go to the talk button underneath it.
    microphone->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_talkBtn->hide();
}

// The recorder overlay: a shade over the content and a panel with the ring, the level icon, play-back
// and the discard and confirm buttons. Hidden until the voice request shows it.
void HomeViewController::initRecorderViews()
{
    const int height = Screen::bounds().height();
    m_bgView = new QWidget(m_viewHomeContent);
    // Leaves the bottom 56 points, the bar with the talk button, uncovered, which matches what
    // drawVoiceOverlay does while recording.
    m_bgView->setGeometry(0, 0, 320, height - 56);
    m_bgView->setAutoFillBackground(true);
    QPalette shade = m_bgView->palette();
    shade.setColor(QPalette::Window, Qt::black);
    m_bgView->setPalette(shade);
    // A black fill at 70% opacity dims whatever lies beneath.
    View::setAlpha(m_bgView, 0.7);
    m_bgView->hide();
    m_recoderView = new QWidget(m_viewHomeContent);
    // The panel starts 40 points down and ends at the same bottom edge as the shade: 40 + (height
    // - 96) = height - 56.
    m_recoderView->setGeometry(0, 40, 320, height - 96);
    m_recoderView->hide();

    m_backImgView = new ImageView(Image::named(QStringLiteral("voice_pic")), m_recoderView);
    m_backImgView->setGeometry(QRect(QPoint(90, 91), m_backImgView->image().size().toSize()));
    // The ring is 16 points smaller than the back image, which leaves 8 on each side once it is
    // centred.
    const QSize ring = m_backImgView->size() - QSize(16, 16);
    m_circularView = new CircularProgressView(
        QRect(QPoint(100, 100), ring), QColor::fromRgbF(0.125f, 0.172f, 0.148f), 12.5f, 10.0f, m_recoderView);
    // Centres the ring on the back image, replacing the origin given to the constructor.
    m_circularView->move(m_backImgView->geometry().center() - QPoint(ring.width() / 2, ring.height() / 2));
    m_cancelBtn = titledHalf(m_recoderView, QStringLiteral("cancel_left_normal"), QStringLiteral("cancel_left_press"),
        { 85, 250 }, QStringLiteral("取消"));
    m_defBtn = titledHalf(m_recoderView, QStringLiteral("ok_right_normal"), QStringLiteral("ok_right_press"),
        { 165, 250 }, QStringLiteral("确定"));
    // Play and stop share one spot, the back image's top-left corner, and drawVoiceOverlay shows
    // at most one of them.
    m_playBtn = iconButton(m_recoderView, QStringLiteral("play"), QStringLiteral("play_press"), { 90, 91 });
    m_stopBtn = iconButton(m_recoderView, QStringLiteral("pause"), QStringLiteral("pause_press"), { 90, 91 });
    m_voicePeakImageView = new ImageView(Image::named(QStringLiteral("voice_icon01")), m_recoderView);
    QRect peak(QPoint(), m_voicePeakImageView->image().size().toSize());
    // The level icon is centred on the play button, which takes its place once recording ends.
    peak.moveCenter(m_playBtn->geometry().center());
    m_voicePeakImageView->setGeometry(peak);
    // Every panel part starts hidden, and drawVoiceOverlay decides which ones to show.
    for (QWidget* view : { static_cast<QWidget*>(m_backImgView), static_cast<QWidget*>(m_circularView),
             static_cast<QWidget*>(m_voicePeakImageView) })
        view->hide();
    // This call connects the buttons made here and in initRequestModeViews, so all of them must
    // exist by now.
    initVoiceRequest();
}

// The voice engine and the controls' wiring: touch-up-inside is clicked(), touch-down pressed(); the talk
// button's release counts wherever the touch ends.
void HomeViewController::initVoiceRequest()
{
    // The view adapter is made first because the engine is given a pointer to it.
    m_voiceView = std::make_unique<HomeVoiceRequestView>(*this);
    m_voiceRequest = std::make_unique<VoiceRequest>(m_voiceView.get());
    connect(m_wordBtn, &Button::clicked, this, &HomeViewController::wordButtonPressed);
    connect(m_voiceBtn, &Button::clicked, this, &HomeViewController::voiceButtonPressed);
    connect(m_voiceBtn, &Button::pressed, this, &HomeViewController::voiceButtonDown);
    // A touch that ends off the switch gives the next button back; a switch (clicked() comes after the
    // touch's end) takes it again.
    new TouchEndWatcher(m_voiceBtn, [this] { m_nextButton->setEnabled(true); });
    // Recording starts on touch-down and stops when the touch ends anywhere, which the watcher on
    // the next line reports.
    connect(m_talkBtn, &Button::pressed, this, &HomeViewController::talkTouchDown);
    new TouchEndWatcher(m_talkBtn, [this] { talkTouchUp(); });
    connect(m_cancelBtn, &Button::clicked, this, &HomeViewController::cancelButtonPressed);
    connect(m_defBtn, &Button::clicked, this, &HomeViewController::defButtonPressed);
    connect(m_playBtn, &Button::clicked, this, &HomeViewController::playBtnPressed);
    connect(m_stopBtn, &Button::clicked, this, &HomeViewController::stopBtnPressed);
}

// At load the per-city switches are asked without a city, whose defaults allow voice requests; the city's
// own switch applies once the city is known.
void HomeViewController::initVoiceOrTextView()
{
    // The last stored mode and the voice switch together pick the first mode, and setOrderMode
    // then stores the result again.
    const qint64 stored = UserDefaults::standardUserDefaults()->integerForKey(kOrderModeKey);
    const bool voiceAllowed = CityConfigHelper::getCityValue(QString()).value(CityConfigHelper::kVoiceOrder).toBool();
    setOrderMode(HomeScreenRules::initialOrderMode(stored, voiceAllowed));
}

void HomeViewController::setOrderMode(int mode)
{
    // The mode is stored and flushed for every value, even one that is neither text nor voice;
    // only those two modes change the views.
    m_orderMode = mode;
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    defaults->setObjectForKey(mode, kOrderModeKey);
    defaults->synchronize();
    if (mode != HomeScreenRules::TextMode && mode != HomeScreenRules::VoiceMode)
        return;
    const bool voice = mode == HomeScreenRules::VoiceMode;
    // Voice mode shows the word switch (the way back to text) and the talk button, while text mode
    // shows the voice switch.
    m_wordBtn->setVisible(voice);
    m_talkBtn->setVisible(voice);
    m_voiceBtn->setVisible(!voice);
    // The edit area belongs to the field and goes with it.
    for (QWidget* view : { static_cast<QWidget*>(m_ctfFrom), static_cast<QWidget*>(m_imgvFrom),
             static_cast<QWidget*>(m_nextButton), m_editContainer.data() })
        view->setVisible(!voice);
    // Drops focus so no typing goes into the field that is now hidden.
    if (voice)
        m_ctfFrom->clearFocus();
    // Flashes the glow of the switch that is now visible, the one that leaves the current mode.
    pulse(voice ? m_lightWordImgView : m_lightImgView);
}

// Voice is offered only once: a city that allows it after one that allowed it already changes nothing. The
// mode set here is not stored.
void HomeViewController::showVoiceView(const QString& city)
{
    // Here a missing switch counts as allowed.
    const bool allowed = CityConfigHelper::getCityValue(city).value(CityConfigHelper::kVoiceOrder, true).toBool();
    if (allowed) {
        // If either switch is already showing, voice was offered before.
        if (!m_voiceBtn->isHidden() || !m_wordBtn->isHidden())
            return;
        m_voiceBtn->show();
        m_orderMode = HomeScreenRules::TextMode;
        // Makes room for the switch at x 9: the field's right edge stays at 246 (58 + 188), and
        // its left edge goes to 58.
        moveFromField(QRect(58, 12, 188, 38), QRect(67, 21, 17, 20));
        return;
    }
    for (QWidget* view :
        { static_cast<QWidget*>(m_voiceBtn), static_cast<QWidget*>(m_wordBtn), static_cast<QWidget*>(m_talkBtn) })
        view->hide();
    for (QWidget* view : { static_cast<QWidget*>(m_ctfFrom), static_cast<QWidget*>(m_imgvFrom),
             static_cast<QWidget*>(m_nextButton), m_editContainer.data() })
        view->show();
    // Hides the voice switch's glow in case a pulse left it lit.
    View::setAlpha(m_lightImgView, 0);
    m_orderMode = HomeScreenRules::TextMode;
    // Gives the field its full width back, with the left edge at 18 and the right edge still at
    // 246.
    moveFromField(QRect(18, 12, 228, 38), QRect(27, 21, 17, 20));
}

void HomeViewController::moveFromField(const QRect& field, const QRect& icon)
{
    // The move starts from wherever the field and icon are now, so a move begun in the middle of
    // another has no jump.
    const QRect fieldFrom = m_ctfFrom->geometry();
    const QRect iconFrom = m_imgvFrom->geometry();
    const auto between = [](const QRect& from, const QRect& to, qreal progress) {
        // Blends each coordinate linearly and rounds it: at progress 0.5, an x going from 18 to 58
        // is 38.
        const auto at = [progress](int a, int b) { return qRound(a + (b - a) * progress); };
        return QRect(
            at(from.x(), to.x()), at(from.y(), to.y()), at(from.width(), to.width()), at(from.height(), to.height()));
    };
    m_fromFieldAnimation = Animation::run(this, 300, QEasingCurve::InOutQuad, [=, this](qreal progress) {
        m_ctfFrom->setGeometry(between(fieldFrom, field, progress));
        m_imgvFrom->setGeometry(between(iconFrom, icon, progress));
    });
}

void HomeViewController::wordButtonPressed()
{
    // The next button is disabled in voice mode, so switching to text gives it back.
    m_nextButton->setEnabled(true);
    setOrderMode(HomeScreenRules::TextMode);
    // Asks the engine to hide any recorder panel left open.
    m_voiceRequest->hideRecordView();
    Analytics::instance()->event(QStringLiteral("SwitchToText"));
}

void HomeViewController::voiceButtonPressed()
{
    // In voice mode the request goes through the talk button, not the next button.
    m_nextButton->setEnabled(false);
    setOrderMode(HomeScreenRules::VoiceMode);
    Analytics::instance()->event(QStringLiteral("SwitchToVoice"));
}

void HomeViewController::voiceButtonDown()
{
    // The next button is disabled as soon as the switch is pressed. The touch-end watcher
    // re-enables it, and a click that follows disables it again.
    m_nextButton->setEnabled(false);
}

void HomeViewController::talkTouchDown()
{
    // Gives the engine the map position and the field's text and placeholder as they are when
    // recording starts.
    m_voiceRequest->talkTouchDown({
        .lat = m_coordinate.latitude(),
        .lng = m_coordinate.longitude(),
        .text = m_ctfFrom->text(),
        .placeholder = m_ctfFrom->placeholderText(),
    });
}

void HomeViewController::talkTouchUp()
{
    m_voiceRequest->talkTouchUp();
}

void HomeViewController::playBtnPressed()
{
    m_voiceRequest->playBtnPressed();
}

void HomeViewController::stopBtnPressed()
{
    m_voiceRequest->stopBtnPressed();
}

void HomeViewController::cancelButtonPressed()
{
    m_voiceRequest->cancelButtonPressed();
}

void HomeViewController::defButtonPressed()
{
    // Tells the engine, when the recording is confirmed, whether there is a session.
    m_voiceRequest->defButtonPressed(hasSession());
}

// Recording: a shade that leaves the bottom bar with the held talk button uncovered, the ring and the
// level icon. Recorded and playing: a shade over the whole screen with discard, confirm and play or stop.
void HomeViewController::drawVoiceOverlay()
{
    const VoiceRequest::Overlay overlay = m_voiceRequest->overlay();
    const bool shown = overlay != VoiceRequest::Overlay::Hidden;
    const bool recording = overlay == VoiceRequest::Overlay::Recording;
    // The ring animates only while recording and pauses otherwise.
    if (recording)
        m_circularView->play();
    else
        m_circularView->pause();
    const int height = Screen::bounds().height();
    // While recording, the bottom 56 points stay uncovered so the held talk button still gets its
    // touch end.
    m_bgView->setGeometry(0, 0, 320, recording ? height - 56 : height);
    m_bgView->setVisible(shown);
    m_recoderView->setVisible(shown);
    if (shown) {
        // Raising puts the shade, and then the panel above it, over anything added to the content
        // since.
        m_bgView->raise();
        m_recoderView->raise();
    }
    m_backImgView->setVisible(shown);
    m_circularView->setVisible(recording);
    m_voicePeakImageView->setVisible(recording);
    m_cancelBtn->setVisible(shown && !recording);
    m_defBtn->setVisible(shown && !recording);
    m_playBtn->setVisible(overlay == VoiceRequest::Overlay::Recorded);
    m_stopBtn->setVisible(overlay == VoiceRequest::Overlay::Playing);
    // The engine decides whether the word switch and the navigation bar take touches in its
    // current state.
    m_wordBtn->setEnabled(m_voiceRequest->wordButtonTakesTouches());
    if (NavigationController* navigation = navigationController())
        navigation->navigationBar()->setEnabled(m_voiceRequest->navigationBarTakesTouches());
}

// Four fades in a row, each starting when the one before has ended.
void HomeViewController::pulse(QWidget* view)
{
    // Stops the running step before starting again from the first step.
    m_pulse.stop();
    pulseStep(view, 0);
}

void HomeViewController::pulseStep(QWidget* view, int index)
{
    // Ends the chain after the last step or once the view is gone. Because target is a QPointer, a
    // deleted view arrives here as null.
    if (!view || index >= kPulse.size())
        return;
    QPointer<QWidget> target = view;
    // Each step fades from the current alpha, so it has no jump: going from 0.4 to 1.0, progress
    // 0.5 gives 0.7.
    const qreal from = View::alpha(view);
    const PulseStep next = kPulse.at(index);
    // The next step starts from this step's end callback, so steps run strictly one after another.
    m_pulse = Animation::run(
        view, next.ms, QEasingCurve::InOutQuad,
        [target, from, next](qreal progress) { View::setAlpha(target, from + (next.alpha - from) * progress); },
        [this, target, index] { pulseStep(target, index + 1); });
}

} // namespace lantu
