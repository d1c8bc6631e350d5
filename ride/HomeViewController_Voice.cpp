#include "ride/HomeViewController.h"

#include "foundation/CityConfigHelper.h"
#include "foundation/ui/CircularProgressView.h"
#include "foundation/ui/CnHelperViews.h"
#include "foundation/ui/CnTextField.h"
#include "platform/UserDefaults.h"
#include "platform/views/Button.h"
#include "platform/views/Font.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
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

const QList<PulseStep> kPulse { { 1.0, 700 }, { 0.0, 1000 }, { 1.0, 700 }, { 0.0, 1000 } };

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

ImageView* glow(QWidget* button, const QString& name)
{
    auto* view = new ImageView(Image::named(name), button);
    view->setGeometry(QRect(QPoint(0, 0), view->image().size().toSize()));
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    View::setAlpha(view, 0);
    return view;
}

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

} // namespace

// The switch buttons, their glows and the hold-to-talk button of the bottom bar; what they do comes with
// the voice request.
void HomeViewController::initRequestModeViews()
{
    m_wordBtn
        = iconButton(m_holderView, QStringLiteral("icon_word_normal"), QStringLiteral("icon_word_press"), { 9, 10 });
    m_voiceBtn
        = iconButton(m_holderView, QStringLiteral("icon_voice_normal"), QStringLiteral("icon_voice_press"), { 9, 10 });
    m_lightImgView = glow(m_voiceBtn, QStringLiteral("icon_light"));
    m_lightWordImgView = glow(m_wordBtn, QStringLiteral("icon_word_light"));

    m_talkBtn = new Button(m_holderView);
    m_talkBtn->setGeometry(68, 11, 225, 37);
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
    m_talkBtn->setTitleEdgeInsets(QMarginsF(40, 0, 0, 0));
    m_talkBtn->titleLabel()->setShadowOffset({ 0, 1 });
    m_talkBtn->setTitleShadowColor(QColor::fromRgbF(0.801f, 0.938f, 0.465f), Button::State::Normal);
    m_talkBtn->setTitleShadowColor(QColor::fromRgbF(0.996f, 0.996f, 0.996f, 0.5f), Button::State::Highlighted);
    auto* microphone = new ImageView(Image::named(QStringLiteral("icon_green02")), m_talkBtn);
    microphone->setGeometry(QRect(QPoint(45, 8), microphone->image().size().toSize()));
    microphone->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_talkBtn->hide();
}

// The recorder overlay: a shade over the content and a panel with the ring, the level icon, play-back
// and the discard and confirm buttons. Hidden until the voice request shows it.
void HomeViewController::initRecorderViews()
{
    const int height = Screen::bounds().height();
    m_bgView = new QWidget(m_viewHomeContent);
    m_bgView->setGeometry(0, 0, 320, height - 56);
    m_bgView->setAutoFillBackground(true);
    QPalette shade = m_bgView->palette();
    shade.setColor(QPalette::Window, Qt::black);
    m_bgView->setPalette(shade);
    View::setAlpha(m_bgView, 0.7);
    m_bgView->hide();
    m_recoderView = new QWidget(m_viewHomeContent);
    m_recoderView->setGeometry(0, 40, 320, height - 96);
    m_recoderView->hide();

    m_backImgView = new ImageView(Image::named(QStringLiteral("voice_pic")), m_recoderView);
    m_backImgView->setGeometry(QRect(QPoint(90, 91), m_backImgView->image().size().toSize()));
    const QSize ring = m_backImgView->size() - QSize(16, 16);
    m_circularView = new CircularProgressView(
        QRect(QPoint(100, 100), ring), QColor::fromRgbF(0.125f, 0.172f, 0.148f), 12.5f, 10.0f, m_recoderView);
    m_circularView->move(m_backImgView->geometry().center() - QPoint(ring.width() / 2, ring.height() / 2));
    m_cancelBtn = titledHalf(m_recoderView, QStringLiteral("cancel_left_normal"), QStringLiteral("cancel_left_press"),
        { 85, 250 }, QStringLiteral("取消"));
    m_defBtn = titledHalf(m_recoderView, QStringLiteral("ok_right_normal"), QStringLiteral("ok_right_press"),
        { 165, 250 }, QStringLiteral("确定"));
    m_playBtn = iconButton(m_recoderView, QStringLiteral("play"), QStringLiteral("play_press"), { 90, 91 });
    m_stopBtn = iconButton(m_recoderView, QStringLiteral("pause"), QStringLiteral("pause_press"), { 90, 91 });
    m_voicePeakImageView = new ImageView(Image::named(QStringLiteral("voice_icon01")), m_recoderView);
    QRect peak(QPoint(), m_voicePeakImageView->image().size().toSize());
    peak.moveCenter(m_playBtn->geometry().center());
    m_voicePeakImageView->setGeometry(peak);
    for (QWidget* view : { static_cast<QWidget*>(m_backImgView), static_cast<QWidget*>(m_circularView),
             static_cast<QWidget*>(m_voicePeakImageView) })
        view->hide();
}

// At load the per-city switches are asked without a city, whose defaults allow voice requests; the city's
// own switch applies once the city is known.
void HomeViewController::initVoiceOrTextView()
{
    const qint64 stored = UserDefaults::standardUserDefaults()->integerForKey(kOrderModeKey);
    const bool voiceAllowed = CityConfigHelper::getCityValue(QString()).value(CityConfigHelper::kVoiceOrder).toBool();
    setOrderMode(HomeScreenRules::initialOrderMode(stored, voiceAllowed));
}

void HomeViewController::setOrderMode(int mode)
{
    m_orderMode = mode;
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    defaults->setObjectForKey(mode, kOrderModeKey);
    defaults->synchronize();
    if (mode != HomeScreenRules::TextMode && mode != HomeScreenRules::VoiceMode)
        return;
    const bool voice = mode == HomeScreenRules::VoiceMode;
    m_wordBtn->setVisible(voice);
    m_talkBtn->setVisible(voice);
    m_voiceBtn->setVisible(!voice);
    // The edit area belongs to the field and goes with it.
    for (QWidget* view : { static_cast<QWidget*>(m_ctfFrom), static_cast<QWidget*>(m_imgvFrom),
             static_cast<QWidget*>(m_nextButton), m_editContainer.data() })
        view->setVisible(!voice);
    if (voice)
        m_ctfFrom->clearFocus();
    pulse(voice ? m_lightWordImgView : m_lightImgView);
}

// Four fades in a row, each starting when the one before has ended.
void HomeViewController::pulse(QWidget* view)
{
    m_pulse.stop();
    pulseStep(view, 0);
}

void HomeViewController::pulseStep(QWidget* view, int index)
{
    if (!view || index >= kPulse.size())
        return;
    QPointer<QWidget> target = view;
    const qreal from = View::alpha(view);
    const PulseStep next = kPulse.at(index);
    m_pulse = Animation::run(
        view, next.ms, QEasingCurve::InOutQuad,
        [target, from, next](qreal progress) { View::setAlpha(target, from + (next.alpha - from) * progress); },
        [this, target, index] { pulseStep(target, index + 1); });
}

} // namespace lantu
