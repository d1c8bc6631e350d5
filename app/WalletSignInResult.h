#pragma once

#include <QString>
#include <QVariantMap>

namespace lantu {

// What the service's answer to a wallet sign-in leads to. A wallet sign-in result ("pid", "idx", "token",
// "passengerinfo" with "mob" and "name") comes from command 10044 when the wallet app signs the passenger
// in; the answer to command 10033 checks the wallet token of the sign-in screen. Class operations only.
class WalletSignInResult final
{
public:
    // For a 10044 result: nothing; store it again for the signed-in passenger (same mobile number, with a
    // token); or switch to its account (no one signed in).
    enum class Response { Nothing, KeepSession, SwitchAccount };
    // Switching: stay signed out (no passenger record); finish on the sign-in screen (no mobile number
    // bound); or sign in at once.
    enum class Switch { StaySignedOut, FinishOnSignInScreen, SignIn };
    // For a 10033 reply: a failed wallet sign-in; sign in with the reply; or bind a mobile number to the
    // wallet account, which has a name but no session yet.
    enum class Verification { Failed, SignIn, BindMobile };

    static Response responseFor(const QVariantMap& result, const QString& signedInUid, const QString& signedInMobile);
    static Switch switchFor(const QVariantMap& result);
    static Verification verificationFor(const QVariantMap& reply);
    // "passengerinfo" of a result when it holds a record.
    static bool hasPassengerInfo(const QVariantMap& result);

private:
    WalletSignInResult() = delete;
};

} // namespace lantu
