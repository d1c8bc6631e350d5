/*
 * Sets TMPDIR to /dev/shm only when it exists as a writable folder.
 */
#include "tests/fuzz/MemoryTempFolder.h"

#include <QFileInfo>

namespace lantu {

void useMemoryTempFolder()
{
    const QFileInfo memory(QStringLiteral("/dev/shm"));
    if (memory.isDir() && memory.isWritable())
        qputenv("TMPDIR", "/dev/shm");
}

} // namespace lantu
