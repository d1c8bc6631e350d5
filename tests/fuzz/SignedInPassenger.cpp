/*
 * Prepares the state the file-keeping fuzz targets begin from: signIn writes the account, the last
 * mobile number and the invited list, restarts the environment and reloads the account; invited
 * supplies the list's stored form.
 */
#include "tests/fuzz/SignedInPassenger.h"

#include "app/SignInStore.h"
#include "foundation/CnLoginInfo.h"
#include "promo/ContactInvitation.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/support/TestEnvironment.h"

namespace lantu {

void SignedInPassenger::signIn(TestEnvironment& env)
{
    CnLoginInfo& account = env.loginInfo();
    account.load();
    account.setPersonInfo(QVariantMap {
        { QStringLiteral("name"), QStringLiteral("乘客") }, { QStringLiteral("countrycode"), QStringLiteral("86") } });
    // check aborts when the sign-in is refused, so no input starts without an account.
    check(account.signInSucceeded({ kUid, kToken, 3, QString() }));
    env.defaults().setObjectForKey(kMobile, SignInStore::kLastMobileKey);
    env.defaults().setObjectForKey(invited(), ContactInvitation::kInvitedListKey);
    env.restart();
    env.loginInfo().load();
    check(env.loginInfo().uid() == kUid && env.loginInfo().token() == kToken);
}

QVariantMap SignedInPassenger::invited()
{
    return { { ContactInvitation::key(kInvitedContact), kInvitedContact } };
}

} // namespace lantu
