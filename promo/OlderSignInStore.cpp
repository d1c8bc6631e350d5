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
    const QString uid = SignInStore::textOf(result.value(QStringLiteral("pid")));
    const QString token = SignInStore::textOf(result.value(QStringLiteral("token")));
    if (!CnLoginInfo::isAcceptableUid(uid) || token.isEmpty()) {
        qCWarning(lcPromo) << "a sign-in reply without a usable account was not stored";
        return false;
    }
    CnLoginInfo* account = CnLoginInfo::instance();
    account->setUid(uid);
    account->setIdx(result.value(QStringLiteral("idx")));
    account->setToken(token);
    account->setPassword(password);
    QVariantMap person = result.value(QStringLiteral("passengerinfo")).toMap();
    if (CnHelper::isEmpty(person.value(kCountryCodeField)))
        person.insert(kCountryCodeField, kDefaultCountryCode);
    account->setPersonInfo(person);
    account->save();
    return true;
}

} // namespace lantu
