#include "platform/AppSettings.h"

#include <QMutex>
#include <QSettings>
#include <QStandardPaths>

namespace lantu {

namespace {

QMutex overridesMutex;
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
    QString name = QStringLiteral("LANTU_") + key.toUpper();
    for (QChar& c : name) {
        if (!c.isLetterOrNumber())
            c = QLatin1Char('_');
    }
    return name;
}

QString AppSettings::value(const QString& key, const QString& defaultValue)
{
    {
        QMutexLocker lock(&overridesMutex);
        const auto it = overrides.constFind(key);
        if (it != overrides.constEnd())
            return it.value();
    }
    const QString environment = environmentName(key);
    if (qEnvironmentVariableIsSet(environment.toLatin1().constData()))
        return qEnvironmentVariable(environment.toLatin1().constData());
    const QSettings file(configFile(), QSettings::IniFormat);
    return file.value(key, defaultValue).toString();
}

int AppSettings::intValue(const QString& key, int defaultValue)
{
    bool ok = false;
    const int number = value(key, QString::number(defaultValue)).toInt(&ok);
    return ok ? number : defaultValue;
}

void AppSettings::setOverride(const QString& key, const QString& value)
{
    QMutexLocker lock(&overridesMutex);
    overrides.insert(key, value);
}

void AppSettings::clearOverrides()
{
    QMutexLocker lock(&overridesMutex);
    overrides.clear();
}

} // namespace lantu
