/*
 * Picks a Route for a returning URL by matching its scheme against the fixed wallet schemes first,
 * then the given messenger and share schemes, checking the sending app for the wallet routes.
 */
#include "app/UrlCallbackRoute.h"

namespace lantu {

namespace {

bool sameScheme(const QString& scheme, const QString& expected)
{
    // An empty expected scheme never matches, so an unset messenger or share scheme routes
    // nothing.
    return !expected.isEmpty() && scheme.compare(expected, Qt::CaseInsensitive) == 0;
}

} // namespace

QString UrlCallbackRoute::shareKitScheme(const QString& shareKey)
{
    return QStringLiteral("sina.") + shareKey;
}

UrlCallbackRoute::Route UrlCallbackRoute::routeFor(
    const QString& urlText, const QString& source, const QString& messengerScheme, const QString& shareScheme)
{
    const qsizetype end = urlText.indexOf(QLatin1String("://"));
    if (end < 0)
        return Route::Ignore;
    const QString scheme = urlText.left(end);
    if (sameScheme(scheme, kWalletSignInScheme))
        return source == kWalletApp ? Route::WalletSignIn : Route::Ignore;
    if (sameScheme(scheme, kQuickSignInScheme))
        return Route::QuickSignInResult;
    if (sameScheme(scheme, kPaymentScheme))
        return source == kPaymentApp || source == kWalletApp ? Route::PaymentResult : Route::Ignore;
    if (sameScheme(scheme, messengerScheme))
        return Route::Messenger;
    if (sameScheme(scheme, shareScheme))
        return Route::ShareKit;
    return Route::Ignore;
}

} // namespace lantu
