/*
 * Sets up the ride options (the carpool switch and the tip button) and keeps them on screen, and
 * sizes the service's hint panel to fit its text. setUpOptions stores the tip step from the client
 * configuration, and addTipsPressed adds that step on each press, so setup has to come first.
 * setTips is where m_tips and its label change together. The reset button is placed just after the
 * measured amount text. The carpool flag is read again from the switch on each change.
 */
#include "ride/DestinationViewController.h"

#include "foundation/CnHelper.h"
#include "foundation/ui/CnHelperViews.h"
#include "foundation/ui/TwinLabelToggle.h"
#include "platform/Localization.h"
#include "platform/views/Button.h"
#include "platform/views/Font.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "ride/PublishOptions.h"

#include <QFontMetrics>

namespace lantu {

// The carpool switch and the tip button, made only when the service sent its configuration.
void DestinationViewController::setUpOptions(const QVariantMap& clientConfig)
{
    m_switch = new TwinLabelToggle(QRect(201, 5, 79, 28), Localization::text("愿拼车 "), Localization::text(" 不拼车"),
        QStringLiteral("switch_off.png"), QStringLiteral("switch_on.png"), QStringLiteral("switch.png"), m_pinPannel);
    // The slot ignores the signal's value and reads the switch state itself.
    connect(m_switch, &TwinLabelToggle::valueChanged, this, &DestinationViewController::isCarpoolEnable);
    // The flag stays 0 until the switch first reports a change.
    m_isCarpoolEnable = 0;
    // Both button states use the same 14-point caps, so the normal and pressed backgrounds stretch
    // alike.
    const QMarginsF caps = Image::edgeInsets(0, 14, 0, 14);
    m_moneyButton->setBackgroundImage(
        CnHelperViews::resizeSourceWithImageNameWithInsets(QStringLiteral("button_increase"), caps),
        Button::State::Normal);
    m_moneyButton->setBackgroundImage(
        CnHelperViews::resizeSourceWithImageNameWithInsets(QStringLiteral("button_increase_press"), caps),
        Button::State::Highlighted);
    // This step is what each press of the tip button adds to m_tips.
    m_addStep = PublishOptions::tipStep(clientConfig);
    m_moneyButton->setTitle(PublishOptions::stepTitle(m_addStep), Button::State::Normal);
}

void DestinationViewController::setTips(int tips)
{
    // The amount and its label change only together here; both the add and reset paths go through
    // this method.
    m_tips = tips;
    m_tipsLabel->setText(PublishOptions::tipText(tips));
}

// The reset button stands right after the amount.
void DestinationViewController::addTipsPressed()
{
    m_cancelTwo->show();
    setTips(PublishOptions::addTip(m_tips, m_addStep));
    // The width is measured with a 20-point system font, so the button lands right after the text
    // only while the label uses that font.
    const int textWidth = QFontMetrics(Font::systemFontOfSize(20)).horizontalAdvance(m_tipsLabel->text());
    // For example, a label at x 100 with text 60 points wide puts the 20×20 reset button at x 160,
    // y 12.
    m_cancelTwo->setGeometry(m_tipsLabel->x() + textWidth, 12, 20, 20);
}

void DestinationViewController::resetButtonPressed()
{
    setTips(0);
    m_cancelTwo->hide();
}

void DestinationViewController::isCarpoolEnable()
{
    // A missing switch counts as off.
    m_isCarpoolEnable = m_switch && m_switch->isOn() ? 1 : 0;
}

// The service's hint under the options, at most 50 points of text; without a hint the panel goes.
void DestinationViewController::setWarntipView(const QVariant& text)
{
    // Without a panel there is nothing to fill or remove.
    if (!m_noticePannel)
        return;
    // An empty hint removes the panel instead of showing a blank one.
    if (CnHelper::isEmpty(text)) {
        delete m_noticePannel;
        return;
    }
    const QString hint = text.toString();
    const QRect label = m_noticeLabel->geometry();
    // The label's width with a very tall box gives the wrapped text's full height;
    // TextWrapAnywhere lets lines break inside words.
    const QRect needed = QFontMetrics(Font::systemFontOfSize(16))
                             .boundingRect(QRect(0, 0, label.width(), 10000), Qt::TextWrapAnywhere, hint);
    // A hint taller than kHintMaxHeight is cut to that height.
    const int height = qMin(needed.height(), kHintMaxHeight);
    m_noticeLabel->setText(hint);
    m_noticeLabel->setGeometry(label.x(), 5, label.width(), height);
    m_noticeLabel->setTextColor(QColor::fromRgbF(0.508f, 0.379f, 0.242f));
    m_noticeLabel->setShadowColor(QColor::fromRgbF(0.996f, 0.996f, 0.996f, 0.5f));
    m_noticeLabel->setShadowOffset({ 0, 1 });
    // The label sits at y 5, so the panel leaves 5 points above and 5 below it; a 40-point hint
    // makes a 50-point panel.
    m_noticePannel->resize(m_noticePannel->width(), height + 10);
    m_noticeBg->setGeometry(m_noticeBg->x(), m_noticeBg->y(), m_noticeBg->width(), m_noticePannel->height());
    m_noticeBg->setImage(CnHelperViews::resizeSourceWithImageNameWithInsets(
        QStringLiteral("dest_prompt_bg"), Image::edgeInsets(6, 6, 6, 6)));
    // This centres the icon vertically, so a 20-point icon in a 50-point panel goes to y 15.
    m_noticeIcon->move(m_noticeIcon->x(), (m_noticePannel->height() - m_noticeIcon->height()) / 2);
}

} // namespace lantu
