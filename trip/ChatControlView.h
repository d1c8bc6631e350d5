#pragma once

#include "platform/DelegatePointer.h"
#include "platform/views/ActionSheet.h"
#include "platform/views/Animation.h"
#include "trip/ChatControlPannelDelegate.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

class QLineEdit;

namespace lantu {

class Button;
struct Notification;

// The conversation's input bar: hold-to-talk and a one-line text field, switched by the button at its left;
// at its right a camera button in the assistant conversation, a call button in a driver's. It follows the
// keyboard (always reckoned from its rest frame, back to record mode when the keyboard goes), turns a picked
// picture into an upright, scaled JPEG in "Send/Photo" with its thumbnail beside it, and reports every
// action to its delegate; it sends nothing itself. A hold ends on release inside or outside, and also when
// the touch is cancelled or the area goes away mid-hold. Owned by the conversation screen, its delegate
// (held without ownership); main thread only.
class ChatControlView final : public QWidget, public ActionSheetDelegate
{
    Q_OBJECT
public:
    enum Tag { TagTextMode = 2, TagRecordMode = 3, TagHoldArea = 4, TagCamera = 5, TagCall = 6 };
    static constexpr qint64 kSwitchMs = 500;

    ChatControlView(const QRect& frame, bool isAssistant, QWidget* parent = nullptr);
    ~ChatControlView() override;
    Q_DISABLE_COPY_MOVE(ChatControlView)

    void setDelegate(ChatControlPannelDelegate* delegate) { m_delegate = delegate; }
    bool isAssistant() const { return m_isAssistant; }
    QRect originFrame() const { return m_originFrame; }

    void hideKeyboard();
    void switch2TextField();
    void switch2Recorder();
    bool isRecordMode() const;
    bool isHolding() const { return m_holding; }

    Button* switchBtn() const;
    QWidget* voiceRecorder() const;
    QLineEdit* messageField() const;
    Button* picTaker() const;

    void buttonClick(Button* sender);
    void talkTouchDown();
    void talkTouchUp();
    // The picker's answer: a picture file chosen, or nothing.
    void didPickImage(const std::optional<QString>& path);
    void actionSheetClickedButtonAtIndex(ActionSheet* actionSheet, int buttonIndex) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    void setRightButtonImages(bool keyboardUp);
    void keyboardWillShow(const Notification& notification);
    void keyboardWillHide(const Notification& notification);
    void slideTo(const QRect& frame, double duration);
    void setHoldBackground(bool on);
    void showPhotoSheet();
    void openPicker(int source);

    DelegatePointer<ChatControlPannelDelegate> m_delegate;
    bool m_isAssistant;
    QRect m_originFrame;
    QPointer<Button> m_switchBtn;
    QPointer<QWidget> m_textBackground;
    QPointer<QLineEdit> m_messageField;
    QPointer<QWidget> m_voiceRecorder;
    QPointer<Button> m_picTaker;
    Animation m_switchAnimation;
    Animation m_slide;
    bool m_holding = false;
};

} // namespace lantu
