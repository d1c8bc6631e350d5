#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace lantu {

// Where the service client finds the service and the values it shares with it. Each value is a
// deployment setting (AppSettings); every default points at the local test service on this machine, which
// reads the same settings, so the two agree without configuration.
class ServiceSettings final
{
public:
    static inline const QString kApiHostKey = QStringLiteral("api/host");
    static inline const QString kApiPortKey = QStringLiteral("api/port");
    static inline const QString kSignMultiplierKey = QStringLiteral("sign/multiplier");
    static inline const QString kFormSignTextKey = QStringLiteral("sign/formtext");
    static inline const QString kRegeoHostKey = QStringLiteral("regeo/host");
    static inline const QString kRegeoPortKey = QStringLiteral("regeo/port");
    static inline const QString kRegeoKeyKey = QStringLiteral("regeo/key");
    static inline const QString kHotlineKey = QStringLiteral("service/hotline");

    static inline const QString kDefaultHost = QStringLiteral("127.0.0.1");
    static inline const QString kDefaultApiPort = QStringLiteral("8080");
    static constexpr qint32 kDefaultSignMultiplier = 131;
    static inline const QString kDefaultFormSignText = QStringLiteral("lantu-form-request");
    static inline const QString kDefaultRegeoKey = QStringLiteral("6f1c0e2ab4d9437c8e5b2a91d3f7c048");
    static inline const QString kDefaultHotline = QStringLiteral("4000000000");

    // The service's API host and its port, kept as text because both are formatted into addresses.
    static QString apiHost();
    static QString apiPort();
    // A page the service's API host serves, by its path from "/": the default of each page address that is a
    // setting of its own, so that a deployment, or the run command, naming the API host moves them all.
    static QString pageAddress(const QString& path);
    // The multiplier of the signature's string hash; the service uses the same one.
    static qint32 signMultiplier();
    // The text signed in place of a body for form commands.
    static QByteArray formSignText();
    // The reverse-geocoding web service and the application's key for it.
    static QString regeoHost();
    static QString regeoPort();
    static QString regeoKey();
    // The service's ten-digit hotline, the assistant conversation's number.
    static QString hotline();

private:
    ServiceSettings() = delete;
};

} // namespace lantu
