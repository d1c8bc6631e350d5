#pragma once

#include "foundation/SignInAttempt.h"
#include "foundation/net/CnAPIRequest.h"
#include "foundation/ui/BaseViewController.h"
#include "foundation/ui/CnTextField.h"
#include "platform/views/Button.h"

#include <QPointer>

namespace lantu {

// The older sign-in's password screen: country code, mobile number and password, signed in with command
// 10001. A successful sign-in stores the account with its password and announces it; a forgotten password
// leads to the number screen in its forgotten-password form. Owned by the navigation controller that shows
// it; main thread.
class LoginViewController final : public BaseViewController
{
    Q_OBJECT
public:
    explicit LoginViewController(QWidget* parent = nullptr);

    QString phoneNumber() const { return m_phoneNumber; }
    void setPhoneNumber(const QString& number) { m_phoneNumber = number; }

    CnTextField* countryCodeTextField() const { return m_countryCodeTextField; }
    CnTextField* numberTextField() const { return m_numberTextField; }
    CnTextField* passwordTextField() const { return m_passwordTextField; }
    Button* loginButton() const { return m_loginButton; }

    void forgetPwdButtonPressed();
    void registerPressed();
    void login();

    void viewWillAppear(bool animated) override;
    void cnNetworkEngineDataReceivedTag(CnNetworkEngine* engine, const QVariantMap& data, CnAPIRequest* tag) override;
    void cnNetworkEngineErrorTag(CnNetworkEngine* engine, const Error& error, CnAPIRequest* tag) override;

protected:
    void viewDidLoad() override;

private:
    void buildViews();
    void pushNumberScreen(bool forgotten);

    QString m_phoneNumber;
    QPointer<CnAPIRequest> m_loginTag;
    QPointer<CnTextField> m_countryCodeTextField;
    QPointer<CnTextField> m_numberTextField;
    QPointer<CnTextField> m_passwordTextField;
    QPointer<Button> m_loginButton;
    // The passenger's own sign-in on this screen, which a stored session coming meanwhile must not take over.
    SignInAttempt m_attempt;
};

} // namespace lantu
