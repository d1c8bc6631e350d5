#pragma once

#include "app/AliLoginWebViewControllerDelegate.h"
#include "app/SignInRules.h"
#include "foundation/SignInAttempt.h"
#include "foundation/ui/BaseViewController.h"
#include "foundation/ui/CnTextField.h"
#include "platform/views/Animation.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/PickerView.h"
#include "platform/views/PickerViewDelegate.h"

#include <QLineEdit>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

namespace lantu {

class CodeCountdown;
struct Notification;
class PassThroughTapRecognizer;

// The screen on which a passenger signs in: a region (the mainland or Hong Kong, from a picker that slides
// up), a mobile number, an SMS code (command 10020, then 60 seconds before the next), the terms of service
// and the sign-in (command 10022). A new passenger then names themselves on the nickname screen, or the
// screen sets the name it was given (command 20002); the application core hears VaRidoLoginOk. The wallet's
// two sign-in paths end here too (command 10033): the web sign-in through the gateway page (command 10034)
// and the wallet app's quick sign-in result; a wallet account without a mobile number turns the screen into
// binding one.
//
// Made in code and presented modally inside a navigation controller of its own, which owns it. The region
// picker and its bar are made on first use. Main thread.
class NewLoginViewController final : public BaseViewController,
                                     public PickerViewDelegate,
                                     public AliLoginWebViewControllerDelegate
{
    Q_OBJECT
public:
    // The tags of the buttons that buttonPressed() serves.
    static constexpr int kTagGetCode = 1;
    static constexpr int kTagTerms = 2;
    static constexpr int kTagSignIn = 3;
    static constexpr int kTagCheck = 4;
    static constexpr int kTagWallet = 5;
    static constexpr int kPickerHeight = 140;
    static constexpr int kBarHeight = 40;
    static constexpr qint64 kPickerSlideMs = 200;
    // The wallet's web sign-in is checked this long after its page closed.
    static constexpr qint64 kVerifyDelayMs = 1000;
    static inline const QString kPageName = QStringLiteral("NewLoginViewController");

    explicit NewLoginViewController(QWidget* parent = nullptr);
    ~NewLoginViewController() override;

    // Set by the opener before the screen loads: a number to show, and the nickname for an account that has
    // none.
    QString fillMobile() const { return m_fillMobile; }
    void setFillMobile(const QString& mobile) { m_fillMobile = mobile; }
    QString fillName() const { return m_fillName; }
    void setFillName(const QString& name) { m_fillName = name; }

    void buttonPressed(QWidget* sender);
    void btnCountryClick();
    void pickViewConfirm();
    void pickViewCancle();
    // A tap anywhere on the screen, once the control under it has had it, at a place in the screen's view.
    void backgroundTaped(const QPoint& location);
    void cancel();
    void startCounting();
    void stopCounting();
    // A successful sign-in's whole reply (10022, or 10033 of the wallet).
    void loginSuccess(const QVariantMap& reply);

    // The wallet's sign-in paths (NewLoginViewController_Wallet.cpp).
    void aliLoginSuccessWithToken(const QString& userId, const QString& token) override;
    void verifyAliQuickLoginAfterDelay(const QVariantMap& info);
    void onAliQuickLoginResult(const Notification& notification);
    void setAliLoginUserId(const QString& userId);

    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void cnNetworkEngineDataReceivedTag(CnNetworkEngine* engine, const QVariantMap& data, CnAPIRequest* tag) override;
    void cnNetworkEngineErrorTag(CnNetworkEngine* engine, const Error& error, CnAPIRequest* tag) override;
    int numberOfComponentsInPickerView(PickerView* pickerView) override;
    int pickerViewNumberOfRowsInComponent(PickerView* pickerView, int component) override;
    PickerRow pickerViewRowForComponent(PickerView* pickerView, int row, int component) override;

    QWidget* viewContent() const { return m_viewContent; }
    QLineEdit* numberTextField() const { return m_numberTextField; }
    CnTextField* tfVerify() const { return m_tfVerify; }
    Button* getVerifyButton() const { return m_getVerifyButton; }
    Button* checkButton() const { return m_checkButton; }
    Button* loginButton() const { return m_loginButton; }
    Button* btnAliQuickLogin() const { return m_btnAliQuickLogin; }
    Button* btnCountry() const { return m_btnCountry; }
    Label* lbCountry() const { return m_lbCountry; }
    Label* lbCountryCode() const { return m_lbCountryCode; }
    PickerView* pickCountry() const { return m_pickCountry; }
    QWidget* viewBar() const { return m_viewBar; }
    QString currentCountryName() const { return m_currentCountryName; }
    QString currentCountryCode() const { return m_currentCountryCode; }
    bool isAgree() const { return m_isAgree; }
    // Seconds left before the next code request, 60 when none is waited for.
    int count() const;
    QString aliUid() const { return m_aliUid; }
    QString aliToken() const { return m_aliToken; }

protected:
    void viewDidLoad() override;

private:
    // NewLoginViewController.cpp: the layout.
    void buildRegionPanel();
    void buildNumberRow();
    void buildCodeRow();
    void buildTermsRow();
    void buildButtons();
    Button* makeTaggedButton(const QRect& frame, int tag);
    void showCheckState();
    void loadRegion();
    void showRegion();
    void resignFields();
    void openTerms();
    // NewLoginViewController_Picker.cpp
    void buildPicker();
    void buildBar();
    void slide(bool up);
    // NewLoginViewController_SignIn.cpp
    void getVerifyCode();
    void signIn();
    void showCodeButtonWaiting(int secondsLeft);
    void showCodeButtonReady();
    void verifyCodeSent(const QVariantMap& reply);
    void nicknameSet();
    void nicknameFailed(const Error& error);
    void finishSignIn();
    void showFailure(const Error& error);
    void showNotice(const SignInRules::Notice& notice);
    // NewLoginViewController_Wallet.cpp
    void startWebSignIn();
    void openGateway(const QVariantMap& reply);
    void walletSignInVerified(const QVariantMap& reply);
    void enterBindMode(const QString& name);

    QPointer<QWidget> m_viewContent;
    QPointer<QLineEdit> m_numberTextField;
    QPointer<CnTextField> m_tfVerify;
    QPointer<Button> m_getVerifyButton;
    QPointer<Button> m_checkButton;
    QPointer<Button> m_loginButton;
    QPointer<Button> m_btnAliQuickLogin;
    QPointer<Button> m_btnCountry;
    QPointer<Label> m_lbCountry;
    QPointer<Label> m_lbCountryCode;
    QPointer<PickerView> m_pickCountry;
    QPointer<QWidget> m_viewBar;
    QVariantList m_marrCountry;
    QString m_currentCountryName;
    QString m_currentCountryCode;
    bool m_isAgree = false;
    CodeCountdown* m_countdown;
    Animation m_pickerSlide;
    Animation m_barSlide;
    QString m_fillMobile;
    QString m_fillName;
    QString m_aliUid;
    QString m_aliToken;
    // The wallet's user id of the quick sign-in result this screen's sign-in goes on with.
    QString m_walletUserId;
    // The passenger's own sign-in on this screen, which a stored session coming meanwhile must not take over.
    SignInAttempt m_attempt;
    // Not a child object, so held here.
    std::unique_ptr<PassThroughTapRecognizer> m_backgroundTap;
};

} // namespace lantu
