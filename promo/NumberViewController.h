#pragma once

#include "foundation/SignInAttempt.h"
#include "foundation/net/CnAPIRequest.h"
#include "foundation/ui/BaseViewController.h"
#include "foundation/ui/CnTextField.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"

#include <QPointer>

namespace lantu {

// The first screen of the older sign-in: the passenger's country code and mobile number, and the consent
// to the terms. Its next step asks the service about the number (command 10002) and goes on to the password
// screen for a number with a password, otherwise to the code screen. In the forgotten-password form it has
// no consent line and no way to the password screen, and always goes on to the code screen. Owned by the
// navigation controller that shows it; main thread.
class NumberViewController final : public BaseViewController
{
    Q_OBJECT
public:
    explicit NumberViewController(QWidget* parent = nullptr);

    QString phoneNumber() const { return m_phoneNumber; }
    void setPhoneNumber(const QString& number) { m_phoneNumber = number; }
    bool isForgetPwd() const { return m_isForgetPwd; }
    void setIsForgetPwd(bool forgotten) { m_isForgetPwd = forgotten; }
    bool isAgree() const { return m_isAgree; }

    CnTextField* contryCodeTextField() const { return m_contryCodeTextField; }
    CnTextField* numberTextField() const { return m_numberTextField; }
    Button* agreeButton() const { return m_agreeButton; }
    Button* nextButton() const { return m_nextButton; }
    QWidget* termsView() const { return m_termsView; }
    Label* forgetHintLabel() const { return m_forgetHintLabel; }

    void agreeButtonPressed();
    void privacyButtonPressed();
    void gotoLogin();
    void gotoNext();

    void viewWillAppear(bool animated) override;
    void cnNetworkEngineDataReceivedTag(CnNetworkEngine* engine, const QVariantMap& data, CnAPIRequest* tag) override;
    void cnNetworkEngineErrorTag(CnNetworkEngine* engine, const Error& error, CnAPIRequest* tag) override;

protected:
    void viewDidLoad() override;

private:
    void buildViews();
    void buildTermsView();
    void showForgottenForm();
    void resignFields();

    QString m_phoneNumber;
    bool m_isForgetPwd = false;
    bool m_isAgree = true;
    QPointer<CnAPIRequest> m_registTag;
    QPointer<CnTextField> m_contryCodeTextField;
    QPointer<CnTextField> m_numberTextField;
    QPointer<Button> m_agreeButton;
    QPointer<Button> m_nextButton;
    QPointer<QWidget> m_termsView;
    QPointer<Label> m_forgetHintLabel;
    // The passenger's own sign-in, begun on this screen and gone on with on the screens it leads to, which a stored
    // session coming meanwhile must not take over.
    SignInAttempt m_attempt;
};

} // namespace lantu
