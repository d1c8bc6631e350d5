#pragma once

#include <QHash>
#include <QString>

namespace lantu {

// Deployment settings: hosts, ports, keys and shared values that the phone app had built in.
// A value comes from, in this order: a value set by a test, the environment ("api/host" is read from
// LANTU_API_HOST), the settings file (LANTU_CONFIG, or lantu.ini in the user's config folder), and
// finally the default given by the caller, which points at the local test service. Main thread only.
class AppSettings final
{
public:
    static QString value(const QString& key, const QString& defaultValue);
    static int intValue(const QString& key, int defaultValue);
    static void setOverride(const QString& key, const QString& value);
    static void clearOverrides();
    static QString environmentName(const QString& key);

private:
    AppSettings() = delete;
};

} // namespace lantu
