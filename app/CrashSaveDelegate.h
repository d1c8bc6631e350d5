#pragma once

#include <QVariantMap>

namespace lantu {

// Receives the record of an uncaught exception from CrashController. It is called on the thread that
// threw, while the process is about to end, so it must neither wait for another thread nor rely on the
// main thread's event loop.
class CrashSaveDelegate
{
public:
    virtual ~CrashSaveDelegate() = default;
    virtual void onCrash(const QVariantMap& record) = 0;

protected:
    CrashSaveDelegate() = default;
};

} // namespace lantu
