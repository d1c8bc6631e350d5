/*
 * Reads or writes a whole file in one call, with an empty result standing for a file that cannot
 * be read.
 */
#include "tests/support/FileBytes.h"

#include <QFile>

namespace lantu {

QByteArray FileBytes::read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool FileBytes::write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A short write counts as failure, even when the file opened.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace lantu
