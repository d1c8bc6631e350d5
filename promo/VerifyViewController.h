#pragma once

#include "foundation/net/CnAPIRequest.h"
#include "foundation/ui/BaseViewController.h"
#include "foundation/ui/CnTextField.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"

#include <QPointer>

namespace lantu {

class CodeCountdown;

// The older sign-in's code screen: the SMS code for the number, signed in with command 10003, and a button
// that asks for a new code (command 10002) once a minute has passed since the last. A new passenger goes on
// to the nickname screen, whose confirmed name completes the sign-in; otherwise the sign-in is announced at
// once. Owned by the navigation controller that shows it; its count-down is its own. Main thread.
class VerifyViewController final : public BaseViewController
{
    Q_OBJECT
public:
    explicit VerifyViewController(QWidget* parent = nullptr);

    QString phoneNumber() const { return m_phoneNumber; }
    void setPhoneNumber(const QString& number) { m_phoneNumber = number; }
    QString code() const { return m_code; }
    void setCode(const QString& code) { m_code = code; }
    bool needName() const { return m_needName; }
    void setNeedName(bool needName) { m_needName = needName; }
    bool isForgetPwd() const { return m_isForgetPwd; }
    void setIsForgetPwd(bool forgotten) { m_isForgetPwd = forgotten; }

    Label* numberLabel() const { return m_numberLabel; }
    CnTextField* codeTextField() const { return m_codeTextField; }
    Button* actionButton() const { return m_actionButton; }
    Button* resendBtn() const { return m_resendBtn; }
    CodeCountdown* countdown() const { return m_countdown; }

    void buttonPressed();
    void resendBtnPressed();
    void startCounting();

    void cnNetworkEngineDataReceivedTag(CnNetworkEngine* engine, const QVariantMap& data, CnAPIRequest* tag) override;
    void cnNetworkEngineErrorTag(CnNetworkEngine* engine, const Error& error, CnAPIRequest* tag) override;

protected:
    void viewDidLoad() override;

private:
    void buildViews();
    void showWaiting(int secondsLeft);
    void showReady();
    void signedIn(const QVariantMap& result);

    QString m_phoneNumber;
    QString m_code;
    bool m_needName = false;
    bool m_isForgetPwd = false;
    CodeCountdown* m_countdown;
    QPointer<CnAPIRequest> m_verifyRequestTag;
    QPointer<CnAPIRequest> m_registTag;
    QPointer<Label> m_numberLabel;
    QPointer<CnTextField> m_codeTextField;
    QPointer<Button> m_actionButton;
    QPointer<Button> m_resendBtn;
};

} // namespace lantu
