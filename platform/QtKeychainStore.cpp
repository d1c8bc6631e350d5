#include "platform/QtKeychainStore.h"

#include "platform/Logging.h"
#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace lantu {

namespace {

// Runs a job to its end; the job is deleted by its owner afterwards. A Secret Service that never
// answers must not hang the app, so the wait is bounded.
QKeychain::Error run(QKeychain::Job& job)
{
    constexpr int answerTimeoutMs = 10000;
    job.setAutoDelete(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(answerTimeoutMs, &loop, &QEventLoop::quit);
    job.start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return finished ? job.error() : QKeychain::OtherError;
}

} // namespace

std::optional<QString> QtKeychainStore::read(const QString& service, const QString& account)
{
    QKeychain::ReadPasswordJob job(service);
    job.setKey(account);
    const QKeychain::Error error = run(job);
    if (error == QKeychain::EntryNotFound)
        return std::nullopt;
    if (error != QKeychain::NoError) {
        qCWarning(lcKeychain) << "keychain read failed:" << account << job.errorString();
        return std::nullopt;
    }
    return job.textData();
}

bool QtKeychainStore::write(const QString& service, const QString& account, const QString& value)
{
    QKeychain::WritePasswordJob job(service);
    job.setKey(account);
    job.setTextData(value);
    if (run(job) != QKeychain::NoError) {
        qCWarning(lcKeychain) << "keychain write failed:" << account << job.errorString();
        return false;
    }
    return true;
}

bool QtKeychainStore::remove(const QString& service, const QString& account)
{
    QKeychain::DeletePasswordJob job(service);
    job.setKey(account);
    const QKeychain::Error error = run(job);
    return error == QKeychain::NoError;
}

} // namespace lantu
