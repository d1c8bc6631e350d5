/*
 * Looks a setting up in four places in turn: test overrides in a static hash, an environment
 * variable named from the key, the INI file, and then the caller's default. The file is opened
 * anew on every lookup, so a change to it shows at the next call.
 */
#include "platform/AppSettings.h"

#include <QSettings>
#include <QStandardPaths>

namespace lantu {

namespace {

QHash<QString, QString> overrides;

QString configFile()
{
    const QString fromEnvironment = qEnvironmentVariable("LANTU_CONFIG");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/lantu.ini");
}

} // namespace

QString AppSettings::environmentName(const QString& key)
{
    // The key is upper-cased and prefixed, then every character that is not a letter or digit
    // becomes an underscore: "api/host" gives LANTU_API_HOST.
    QString name = QStringLiteral("LANTU_") + key.toUpper();
    for (QChar& c : name) {
        if (!c.isLetterOrNumber())
            c = QLatin1Char('_');
    }
    return name;
}

QString AppSettings::value(const QString& key, const QString& defaultValue)
{
    const auto it = overrides.constFind(key);
    if (it != overrides.constEnd())
        return it.value();
    const QString environment = environmentName(key);
    // A variable that is set but empty still wins over the file and the default.
    if (qEnvironmentVariableIsSet(environment.toLatin1().constData()))
        return qEnvironmentVariable(environment.toLatin1().constData());
    const QSettings file(configFile(), QSettings::IniFormat);
    return file.value(key, defaultValue).toString();
}

int AppSettings::intValue(const QString& key, int defaultValue)
{
    bool ok = false;
    // The default travels as text, so a value from any source that does not parse as an integer
    // falls back to defaultValue.
    const int number = value(key, QString::number(defaultValue)).toInt(&ok);
    return ok ? number : defaultValue;
}

void AppSettings::setOverride(const QString& key, const QString& value)
{
    overrides.insert(key, value);
}

void AppSettings::clearOverrides()
{
    overrides.clear();
}

} // namespace lantu
