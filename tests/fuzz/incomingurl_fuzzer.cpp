// Feeds arbitrary texts, as URLs that other applications hand to the app, along the way the application
// object and its delegate take them: the text must be a valid URL with a scheme, its scheme and sender
// pick the route, and each route's reader takes the URL — the wallet sign-in's call-back query (which goes
// to the service as the request's parameters), the quick sign-in and payment results, and the messenger's
// and share kit's stand-ins. The same text also goes through the wallet's web sign-in as a loaded page
// (is it the return page?) and as the return page's HTML (its token and user id).
#include "app/UrlCallbackRoute.h"
#include "app/WalletQuickSignIn.h"
#include "app/WalletWebSignIn.h"
#include "foundation/UrlQuery.h"
#include "foundation/net/CnAPIHelper.h"
#include "platform/Json.h"
#include "platform/MessengerClient.h"
#include "platform/ShareKit.h"
#include "platform/WalletClient.h"
#include "tests/fuzz/FuzzCheck.h"

#include <QLoggingCategory>

#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>

using namespace lantu;

namespace {

const QString kMessengerScheme = QStringLiteral("wx0fuzz0messenger");
const QString kShareKey = QStringLiteral("0fuzzsharekey");
const QString kReturnUrl = QStringLiteral("https://wallet.example.test/return/signin?from=gateway");

QString sourceOf(int pick)
{
    switch (pick) {
    case 0:
        return UrlCallbackRoute::kWalletApp;
    case 1:
        return UrlCallbackRoute::kPaymentApp;
    case 2:
        return QStringLiteral("org.example.other");
    default:
        return QString();
    }
}

// The call-back's query goes to the service as the sign-in request's parameters, in its JSON envelope.
void walletSignIn(const QUrl& url)
{
    const QVariantMap callback = UrlQuery::queryParams(url).value_or(QVariantMap());
    for (const QVariant& value : callback)
        check(value.typeId() == QMetaType::QString);
    const QVariantMap envelope
        = CnAPIHelper::outterRequestCmdWithDict(ServiceCommand::AliWalletCallbackLogin, callback);
    const std::optional<QVariantMap> sent = Json::parseObject(Json::serialize(envelope));
    check(sent && sent->value(QStringLiteral("request")).toMap() == callback);
}

void quickSignInResult(const QUrl& url)
{
    const WalletQuickSignIn::Result result = WalletQuickSignIn::parse(url);
    if (result.kind == WalletQuickSignIn::Result::Kind::Succeeded)
        check(!result.token.isEmpty() && !result.userId.isEmpty());
    else
        check(result.token.isEmpty() && result.userId.isEmpty());
}

void paymentResult(const QUrl& url)
{
    WalletClient wallet;
    const QVariantMap result = wallet.payResultFromUrl(url).toMap();
    check(result.size() == 5);
}

void route(const QUrl& url, const QString& source)
{
    switch (UrlCallbackRoute::routeFor(
        url.toString(), source, kMessengerScheme, UrlCallbackRoute::shareKitScheme(kShareKey))) {
    case UrlCallbackRoute::Route::Ignore:
        break;
    case UrlCallbackRoute::Route::WalletSignIn:
        check(source == UrlCallbackRoute::kWalletApp);
        walletSignIn(url);
        break;
    case UrlCallbackRoute::Route::QuickSignInResult:
        quickSignInResult(url);
        break;
    case UrlCallbackRoute::Route::PaymentResult:
        check(source == UrlCallbackRoute::kWalletApp || source == UrlCallbackRoute::kPaymentApp);
        paymentResult(url);
        break;
    case UrlCallbackRoute::Route::Messenger: {
        MessengerClient messenger;
        messenger.registerApp(kMessengerScheme);
        messenger.handleOpenURLDelegate(url, nullptr);
        break;
    }
    case UrlCallbackRoute::Route::ShareKit: {
        ShareKit share;
        share.setAppKey(kShareKey);
        share.handleOpenURL(url);
        break;
    }
    }
}

void walletWebPage(const QString& text)
{
    const QUrl page(text);
    const bool returned = WalletWebSignIn::isReturnPage(page, kReturnUrl);
    if (returned)
        check(page.host() == QUrl(kReturnUrl).host());
    for (const QString& key : { WalletWebSignIn::kTokenKey, WalletWebSignIn::kUserIdKey }) {
        const QString value = WalletWebSignIn::valueForKey(text, key);
        check(value.size() <= text.size());
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The stand-ins log every call; the fuzzer's output would drown in them.
    QLoggingCategory::setFilterRules(QStringLiteral("*.info=false\n*.debug=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const QString source = sourceOf(input.ConsumeIntegralInRange(0, 3));
    const std::string rest = input.ConsumeRemainingBytesAsString();
    const QString text = QString::fromUtf8(rest.data(), qsizetype(rest.size()));

    walletWebPage(text);
    if (text.isEmpty())
        return 0;
    // As the application object takes a handed-over text: a valid URL with a scheme, or nothing.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return 0;
    route(url, source);
    return 0;
}
