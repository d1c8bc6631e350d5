#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>

#include <optional>

namespace lantu {

// The update check's rules (command 10007), the one place that decides them for the start, the left menu
// and the about screen alike: what a reply offers (a version number, its download address and release
// notes), the alert's texts, declining (remembered only for a signed-in passenger, under
// "checkUpdateInterval", which a sign-out forgets) and which addresses "升级" may open: only web addresses,
// since the address comes from the service. Class operations only; main thread.
class UpdateNotice final
{
public:
    static constexpr int kAlertTag = 1083;
    static constexpr int kCancelButton = 0;
    static constexpr int kUpgradeButton = 1;
    static inline const QString kCheckUpdateIntervalKey = QStringLiteral("checkUpdateInterval");
    static inline const QString kUpdateEvent = QStringLiteral("Update");

    struct Version
    {
        QString number;
        QString url;
        QString description;
    };

    // A result's "ver", "url" and "desc": a text as it is, a number of any kind as its shortest text (a
    // version may come as 2.1); anything else (null, a flag, a list, an object) counts as missing.
    static Version fieldsOf(const QVariant& result);
    // The offered version: the result holds a "ver" other than the app's own version, compared as texts,
    // so an older one too is offered; nothing otherwise.
    static std::optional<Version> versionOf(const QVariant& result, const QString& bundleVersion);
    static QString alertTitle(const Version& version);
    static QString alertMessage(const Version& version);
    // The passenger declined now: the time in whole seconds since 1970, when signed in.
    static void rememberDeclined();
    // The address to open for "升级": a web address (WebLinkRule), or nothing.
    static std::optional<QUrl> upgradeAddress(const QString& versionUrl);

private:
    UpdateNotice() = delete;
};

} // namespace lantu
