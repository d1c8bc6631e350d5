/*
 * Builds the wallet gateway's sign-in address from a setting and a 10034 parameter map. It also
 * recognises the gateway's return page by comparing URL parts, and pulls values out of the
 * returned HTML by key and ";" delimiter. Every function is static and keeps no state between
 * calls.
 */
#include "app/WalletWebSignIn.h"

#include "app/SignInStore.h"
#include "foundation/net/ServiceSettings.h"
#include "platform/AppSettings.h"

namespace lantu {

namespace {

// An address that leaves out the port of its scheme names the same page as one that writes it.
int portOf(const QUrl& url)
{
    const QString scheme = url.scheme();
    const int standard = scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1;
    return url.port(standard);
}

} // namespace

QString WalletWebSignIn::gatewayBase()
{
    // The setting wins when present; otherwise the "/wallet/" page of the configured service is
    // used.
    return AppSettings::value(kGatewayKey, ServiceSettings::pageAddress(QStringLiteral("/wallet/")));
}

QString WalletWebSignIn::gatewayAddress(const QString& base, const QVariantMap& param)
{
    const auto text = [&param](const char* key) { return SignInStore::textOf(param.value(QLatin1String(key))); };
    // Sign type, service and partner id go in as they are; base must already end with "/" because
    // "gateway.do" is appended directly.
    return base
        + QStringLiteral("gateway.do?sign_type=%1&service=%2&partner=%3&return_url=%4&return_url_failed=%5"
                         "&_input_charset=utf-8&sign=%6")
              .arg(text("signtype"), text("service"), text("partnerid"), escape(text("returnurl")),
                  escape(text("returnfurl")), escape(text("sign")));
}

QString WalletWebSignIn::escape(const QString& value)
{
    // With no extra include or exclude lists, toPercentEncoding escapes every byte of the UTF-8
    // form except the unreserved characters.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

bool WalletWebSignIn::isReturnPage(const QUrl& page, const QString& returnUrl)
{
    if (returnUrl.isEmpty())
        return false;
    // StrictMode and the scheme and host checks reject relative or malformed return addresses,
    // which would otherwise match pages by path alone.
    const QUrl expected(returnUrl, QUrl::StrictMode);
    if (!expected.isValid() || expected.scheme().isEmpty() || expected.host().isEmpty())
        return false;
    // The path test is a plain prefix: an expected "/ret" also matches "/return".
    return page.scheme() == expected.scheme() && page.host() == expected.host() && portOf(page) == portOf(expected)
        && page.path().startsWith(expected.path());
}

QString WalletWebSignIn::valueForKey(const QString& html, const QString& key)
{
    const qsizetype at = html.indexOf(key);
    if (at < 0)
        return {};
    const qsizetype end = html.indexOf(QLatin1Char(';'), at);
    // The +1 skips one character after the key, such as "=". Example: key "user_id" at 10 gives
    // start 18; a ";" at 25 yields the 7 characters from 18 to 24.
    const qsizetype start = at + key.size() + 1;
    // A ";" sooner than start, for example right after the key, gives empty.
    if (end < start)
        return {};
    return html.mid(start, end - start);
}

} // namespace lantu
