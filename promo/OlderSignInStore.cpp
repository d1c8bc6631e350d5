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
    account->setUid(SignInStore::textOf(result.value(QStringLiteral("pid"))));
    account->setIdx(SignInStore::accountIndexOf(result).value_or(QVariant()));
    account->setToken(SignInStore::textOf(result.value(QStringLiteral("token"))));
    account->setPassword(password);
    account->setPersonInfo(SignInStore::passengerRecordOf(result));
    account->save();
    return true;
}

} // namespace lantu
