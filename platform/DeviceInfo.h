#pragma once

#include <QString>
#include <QStringList>

namespace lantu {

// What the app reports about the machine it runs on. Tests install a subclass with fixed values.
class DeviceInfo
{
public:
    virtual ~DeviceInfo() = default;

    // The operating system's version text, such as "12" or "22.04"; "unknown" where the system does not
    // tell it.
    virtual QString systemVersion() const;
    // The generic kind of machine, not its exact hardware type.
    virtual QString model() const;
    // The first hardware address of a network interface, or nothing.
    virtual QString macAddress() const;
    // The build's version, the value the service and the one-time flags know as the bundle version.
    virtual QString bundleVersion() const;
    // The user's preferred languages, best first, as BCP 47 tags ("zh-Hant-TW", "en").
    virtual QStringList preferredLanguages() const;

    static DeviceInfo* instance();
    static void setInstance(DeviceInfo* info);
};

} // namespace lantu
