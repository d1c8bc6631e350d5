/*
 * Decides what a wallet sign-in result or a 10033 reply leads to by reading its "passengerinfo"
 * record and the text of "mob", "name" and "token". Each value is read through
 * SignInStore::textOf. The three decisions are independent of each other, and each takes the
 * service's map as it arrives.
 */
#include "app/WalletSignInResult.h"

#include "app/SignInStore.h"

namespace lantu {

namespace {

const QString kPassengerInfo = QStringLiteral("passengerinfo");

QVariantMap passengerInfo(const QVariantMap& result)
{
    // toMap gives an empty map when the value is not a map, so its fields then read as empty text.
    return result.value(kPassengerInfo).toMap();
}

QString field(const QVariantMap& map, const char* key)
{
    return SignInStore::textOf(map.value(QLatin1String(key)));
}

} // namespace

bool WalletSignInResult::hasPassengerInfo(const QVariantMap& result)
{
    // Only a real map counts as a record; a string or number under the key does not.
    return result.value(kPassengerInfo).typeId() == QMetaType::QVariantMap;
}

WalletSignInResult::Response WalletSignInResult::responseFor(
    const QVariantMap& result, const QString& signedInUid, const QString& signedInMobile)
{
    // When no one is signed in, the answer is a switch whatever the result holds.
    if (signedInUid.isEmpty())
        return Response::SwitchAccount;
    const QString mobile = field(passengerInfo(result), "mob");
    if (mobile.isEmpty())
        return Response::Nothing;
    // The same mobile number without a token, or a different number, leaves the session alone.
    if (mobile == signedInMobile && !field(result, "token").isEmpty())
        return Response::KeepSession;
    return Response::Nothing;
}

WalletSignInResult::Switch WalletSignInResult::switchFor(const QVariantMap& result)
{
    if (!hasPassengerInfo(result))
        return Switch::StaySignedOut;
    // A record without a mobile number cannot sign in directly.
    if (field(passengerInfo(result), "mob").isEmpty())
        return Switch::FinishOnSignInScreen;
    return Switch::SignIn;
}

WalletSignInResult::Verification WalletSignInResult::verificationFor(const QVariantMap& reply)
{
    const QVariant resultValue = reply.value(QStringLiteral("result"));
    // A reply without a map under "result" fails, even if it carries a token elsewhere.
    if (resultValue.typeId() != QMetaType::QVariantMap)
        return Verification::Failed;
    const QVariantMap result = resultValue.toMap();
    // A token is checked first, so a reply with both a token and a name signs in rather than
    // binding.
    if (!field(result, "token").isEmpty())
        return Verification::SignIn;
    if (field(passengerInfo(result), "name").isEmpty())
        return Verification::Failed;
    return Verification::BindMobile;
}

} // namespace lantu
