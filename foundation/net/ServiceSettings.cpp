/*
 * Reads each service value from AppSettings, falling back to the local defaults. Nothing is
 * cached, so a changed setting applies on the next call.
 */
#include "foundation/net/ServiceSettings.h"

#include "platform/AppSettings.h"

namespace lantu {

QString ServiceSettings::apiHost()
{
    return AppSettings::value(kApiHostKey, kDefaultHost);
}

QString ServiceSettings::apiPort()
{
    return AppSettings::value(kApiPortKey, kDefaultApiPort);
}

QString ServiceSettings::pageAddress(const QString& path)
{
    return QStringLiteral("http://%1:%2%3").arg(apiHost(), apiPort(), path);
}

qint32 ServiceSettings::signMultiplier()
{
    // The setting is read as an integer, so the hash and the service agree on the multiplier.
    return AppSettings::intValue(kSignMultiplierKey, kDefaultSignMultiplier);
}

QByteArray ServiceSettings::formSignText()
{
    return AppSettings::value(kFormSignTextKey, kDefaultFormSignText).toUtf8();
}

QString ServiceSettings::regeoHost()
{
    // The reverse-geocoding host and port default to the same values as the API's.
    return AppSettings::value(kRegeoHostKey, kDefaultHost);
}

QString ServiceSettings::regeoPort()
{
    return AppSettings::value(kRegeoPortKey, kDefaultApiPort);
}

QString ServiceSettings::regeoKey()
{
    return AppSettings::value(kRegeoKeyKey, kDefaultRegeoKey);
}

QString ServiceSettings::hotline()
{
    return AppSettings::value(kHotlineKey, kDefaultHotline);
}

} // namespace lantu
