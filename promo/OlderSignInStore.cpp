#include "promo/OlderSignInStore.h"

#include "app/SignInStore.h"
#include "foundation/CnHelper.h"
#include "foundation/CnLoginInfo.h"
#include "promo/PromoLogging.h"

namespace lantu {

namespace {

const QString kCountryCodeField = QStringLiteral("countrycode");

} // namespace

bool OlderSignInStore::storeAccount(const QVariantMap& result, const QString& password)
{
    if (!SignInStore::isUsableAccount(result)) {
        qCWarning(lcPromo) << "a sign-in reply without a usable account was not stored";
        return false;
    }
    CnLoginInfo* account = CnLoginInfo::instance();
    account->setUid(SignInStore::textOf(result.value(QStringLiteral("pid"))));
    account->setIdx(result.value(QStringLiteral("idx")));
    account->setToken(SignInStore::textOf(result.value(QStringLiteral("token"))));
    account->setPassword(password);
    QVariantMap person = result.value(QStringLiteral("passengerinfo")).toMap();
    if (CnHelper::isEmpty(person.value(kCountryCodeField)))
        person.insert(kCountryCodeField, kDefaultCountryCode);
    account->setPersonInfo(person);
    account->save();
    return true;
}

} // namespace lantu
