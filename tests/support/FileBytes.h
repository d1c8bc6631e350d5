#pragma once

#include <QByteArray>
#include <QString>

namespace lantu {

// A whole file's bytes, for tests and benchmarks that write a file and read it back. Class operations only.
class FileBytes final
{
public:
    // The file's bytes; empty when it cannot be read.
    static QByteArray read(const QString& path);
    // Whether every byte was written.
    static bool write(const QString& path, const QByteArray& bytes);

private:
    FileBytes() = delete;
};

} // namespace lantu
