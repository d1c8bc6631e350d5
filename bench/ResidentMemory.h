#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace lantu {

// Resident memory in kB from a process's status file (/proc/<pid>/status or /proc/self/status); -1 when it
// cannot be read.
inline qint64 residentKb(const QString& statusFile)
{
    QFile status(statusFile);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace lantu
