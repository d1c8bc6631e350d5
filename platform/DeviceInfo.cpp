/*
 * Answers the device questions from Qt's system, network and locale queries, and keeps the
 * process-wide DeviceInfo in a device-tier InstanceSlot: instance() makes a plain DeviceInfo on
 * first use unless a test installed its own with setInstance().
 */
#include "platform/DeviceInfo.h"

#include "platform/InstanceSlot.h"

#include <QCoreApplication>
#include <QLocale>
#include <QNetworkInterface>
#include <QSysInfo>

namespace lantu {

namespace {

InstanceSlot<DeviceInfo>& slot()
{
    static InstanceSlot<DeviceInfo> instance(SharedServices::Tier::Device);
    return instance;
}

} // namespace

// Read once: the answers come from files of the system and do not change during a run.
QString DeviceInfo::systemVersion() const
{
    static const QString version = QSysInfo::productVersion();
    return version;
}

QString DeviceInfo::model() const
{
    static const QString type = QSysInfo::productType();
    return type;
}

QString DeviceInfo::macAddress() const
{
    // Walks the interfaces in Qt's order, skipping loopback ones and those whose address is empty
    // or all zeros, so the first real hardware address wins; with none left, the answer is an
    // empty string.
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& interface : interfaces) {
        if (interface.flags().testFlag(QNetworkInterface::IsLoopBack))
            continue;
        const QString address = interface.hardwareAddress();
        if (!address.isEmpty() && address != QLatin1String("00:00:00:00:00:00"))
            return address;
    }
    return {};
}

QString DeviceInfo::bundleVersion() const
{
    // With no version set on the application object, the version compiled in as LANTU_VERSION is
    // used.
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral(LANTU_VERSION) : version;
}

QStringList DeviceInfo::preferredLanguages() const
{
    return QLocale::system().uiLanguages();
}

DeviceInfo* DeviceInfo::instance()
{
    return slot().get();
}

void DeviceInfo::setInstance(DeviceInfo* info)
{
    slot().set(info);
}

} // namespace lantu
