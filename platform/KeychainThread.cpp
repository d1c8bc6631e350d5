#include "platform/KeychainThread.h"

#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>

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

struct Waiter
{
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
};

} // namespace

bool KeychainThread::runAndWait(
    const std::function<void(const std::function<void()>& finished)>& work, std::chrono::milliseconds timeout)
{
    const auto waiter = std::make_shared<Waiter>();
    QMetaObject::invokeMethod(
        threadContext(),
        [work, waiter] {
            work([waiter] {
                const std::lock_guard lock(waiter->mutex);
                waiter->finished = true;
                waiter->done.notify_all();
            });
        },
        Qt::QueuedConnection);
    std::unique_lock lock(waiter->mutex);
    return waiter->done.wait_for(lock, timeout, [&waiter] { return waiter->finished; });
}

} // namespace lantu
