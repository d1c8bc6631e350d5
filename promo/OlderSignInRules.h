#pragma once

#include "platform/Error.h"

#include <QString>
#include <QVariantMap>

namespace lantu {

// The rules of the number, password and code screens that need no screen: the checks of what the passenger
// typed (each failure its toast), the request of command 10002, where its reply leads, the texts of the
// resend count-down and what each failure shows. Class operations only; main thread.
class OlderSignInRules final
{
public:
    static constexpr qint64 kTypeSignIn = 1;
    static constexpr qint64 kTypeForgotten = 2;

    // What a failure shows: nothing, a queued toast over the screen, or the frozen-account alert.
    struct Notice
    {
        enum class Kind { Nothing, Toast, FrozenAlert };
        Kind kind = Kind::Nothing;
        QString text;
    };

    // Where the number screen goes after 10002: the password screen, or the code screen with the reply's
    // "msg" in its code field and a nickname asked for afterwards unless the password was forgotten.
    struct Route
    {
        bool toPassword = false;
        QString code;
        bool needName = false;
    };

    // The toast of the first failed check of the number screen, or an empty text when all pass.
    static QString numberProblem(bool agreed, const QString& countryCode, const QString& number);
    // The same for the password screen.
    static QString passwordProblem(const QString& countryCode, const QString& number, const QString& password);
    // Command 10002's request: the device parameters, "mob" and "type".
    static QVariantMap verifyMobileParams(const QString& number, bool forgotten);
    static Route routeAfterVerifyMobile(const QVariantMap& reply, bool forgotten);

    // "59秒后重新获取" while waiting, "重新获取验证码" once free.
    static QString resendTitle(int secondsLeft);
    static QString resendReadyTitle();

    static Notice numberFailure(const Error& error);
    static Notice passwordFailure(const Error& error);
    // A failed code request (10003), or a failed resend (10002) of the code screen.
    static Notice codeFailure(const Error& error);
    static Notice resendFailure(const Error& error);
    static QString frozenText();

private:
    OlderSignInRules() = delete;
};

} // namespace lantu
