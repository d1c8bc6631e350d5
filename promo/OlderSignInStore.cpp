/*
 * Stores a successful sign-in reply as the current account. A reply that SignInStore rejects is
 * logged and changes nothing. Otherwise the passenger record goes to the shared account object
 * first, and the session and password then go to signInSucceeded, whose answer is returned.
 */
#include "promo/OlderSignInStore.h"

#include "app/SignInStore.h"
#include "foundation/CnLoginInfo.h"
#include "promo/PromoLogging.h"

namespace lantu {

bool OlderSignInStore::storeAccount(const QVariantMap& result, const QString& password)
{
    if (!SignInStore::isUsableAccount(result)) {
        qCWarning(lcPromo) << "a sign-in reply without a usable account was not stored";
        return false;
    }
    CnLoginInfo* account = CnLoginInfo::instance();
    account->setPersonInfo(SignInStore::passengerRecordOf(result));
    // A reply without an account index passes an invalid QVariant in its place rather than
    // stopping the store.
    return account->signInSucceeded({ SignInStore::textOf(result.value(QStringLiteral("pid"))),
        SignInStore::textOf(result.value(QStringLiteral("token"))),
        SignInStore::accountIndexOf(result).value_or(QVariant()), password });
}

} // namespace lantu
