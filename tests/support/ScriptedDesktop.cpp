#include "tests/support/ScriptedDesktop.h"

#include <QFile>

namespace lantu {

namespace {

const QString kHandedFile = QStringLiteral("handed");

} // namespace

ScriptedDesktop::ScriptedDesktop(const std::optional<QByteArray>& ending)
    : m_path(qgetenv("PATH"))
{
    const QByteArray folder = QFile::encodeName(m_dir.path());
    if (ending) {
        QFile script(m_dir.filePath(DesktopUrlOpener::kProgram));
        script.open(QIODevice::WriteOnly);
        script.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >>'" + QFile::encodeName(m_dir.filePath(kHandedFile)) + "'\n"
            + *ending + "\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // With no script of its own the folder alone is the path, so no xdg-open of the computer is found either.
    qputenv("PATH", ending ? folder + ':' + m_path : folder);
    UrlOpener::setInstance(&m_opener);
}

ScriptedDesktop::~ScriptedDesktop()
{
    UrlOpener::setInstance(nullptr);
    qputenv("PATH", m_path);
}

QStringList ScriptedDesktop::handed() const
{
    QFile file(m_dir.filePath(kHandedFile));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace lantu
