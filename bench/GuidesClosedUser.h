#pragma once

#include "foundation/CnHelper.h"
#include "platform/AppPaths.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace lantu {

// The environment of lantu's program for a user of its own, with a data folder and settings in home, where this
// version's guide was closed (so lantu opens on its home screen): the keys lantu reads, in the files and folders
// it reads them from. For the benchmarks that start lantu.
inline QProcessEnvironment userWithGuidesClosed(const QTemporaryDir& home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("LANTU_CONFIG"), home.filePath(QStringLiteral("none.ini")));
    environment.insert(QStringLiteral("LANTU_APP_INSTANCESOCKET"), home.filePath(QStringLiteral("instance")));
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
    QCoreApplication::setApplicationName(QStringLiteral("lantu"));
    UserDefaults defaults(AppPaths::preferencesFile());
    UserDefaults::setStandardUserDefaults(&defaults);
    CnHelper::closeGuides();
    UserDefaults::setStandardUserDefaults(nullptr);
    return environment;
}

} // namespace lantu
