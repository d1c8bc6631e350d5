#pragma once

#include "platform/Error.h"

#include <QString>
#include <QVariantList>

namespace lantu {

// The sign-in screen's rules that need no screen: the regions a passenger signs in from, the check of a
// mobile number for the chosen region, the mobile text the service expects, and what a failed request of
// the screen shows. Class operations only; main thread.
class SignInRules final
{
public:
    static inline const QString kMainlandCode = QStringLiteral("86");
    static inline const QString kHongKongCode = QStringLiteral("852");
    static inline const QString kRegionNameKey = QStringLiteral("name");
    static inline const QString kRegionCodeKey = QStringLiteral("code");
    // A number outside the mainland must be longer than this.
    static constexpr int kShortestForeignMobile = 7;

    enum class MobileCheck { Ok, Empty, TooShort, NotMainlandMobile };

    // What a failure shows: nothing, a queued toast over the screen, or the shared toast over the window.
    struct Notice
    {
        enum class Where { Nothing, Screen, Window };
        Where where = Where::Nothing;
        QString text;
    };

    // The mainland, then Hong Kong: each {"name": its localised name, "code": its calling code}.
    static QVariantList regions();
    static QString mainlandName();
    // The code chooses the rule: the mainland's mobile pattern, or more than six characters elsewhere.
    static MobileCheck checkMobile(const QString& regionCode, const QString& number);
    static QString mobileCheckText(MobileCheck check);
    // "code#number", for every region.
    static QString mobileText(const QString& regionCode, const QString& number);
    // A failed code request, sign-in or wallet request (by the command that failed); network trouble shows
    // the same toast for every command.
    static Notice failureNotice(const Error& error);
    // A sign-in reply that carries no usable account fails as a sign-in the screen has no other text for.
    static Notice unusableAccountNotice();

private:
    SignInRules() = delete;
    static QString codeRequestFailureText(qint64 code);
    static QString signInFailureText(qint64 code);
};

} // namespace lantu
