#include "platform/KeychainThread.h"

#include <QObject>
#include <QThread>

namespace lantu {

namespace {

// Never stopped or deleted: it serves until the process ends, as jobs given up on may still be in flight.
QObject* threadContext()
{
    static QObject* const context = [] {
        auto* thread = new QThread;
        thread->setObjectName(QStringLiteral("keychain"));
        thread->start();
        auto* object = new QObject;
        object->moveToThread(thread);
        return object;
    }();
    return context;
}

} // namespace

void KeychainThread::post(std::function<void()> work)
{
    QMetaObject::invokeMethod(threadContext(), std::move(work), Qt::QueuedConnection);
}

} // namespace lantu
