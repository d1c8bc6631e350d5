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
    const Entry entry(service, account);
    if (error == QKeychain::EntryNotFound) {
        m_known.insert(entry, std::nullopt);
        return std::nullopt;
    }
    if (error != QKeychain::NoError) {
        m_known.remove(entry);
        qCWarning(lcKeychain) << "keychain read failed:" << account << job.errorString();
        return std::nullopt;
    }
    m_known.insert(entry, job.textData());
    return job.textData();
}

bool QtKeychainStore::write(const QString& service, const QString& account, const QString& value)
{
    const Entry entry(service, account);
    const auto known = m_known.constFind(entry);
    if (known != m_known.constEnd() && known.value() == value)
        return true;
    QKeychain::WritePasswordJob job(service);
    job.setKey(account);
    job.setTextData(value);
    if (run(job) != QKeychain::NoError) {
        m_known.remove(entry);
        qCWarning(lcKeychain) << "keychain write failed:" << account << job.errorString();
        return false;
    }
    m_known.insert(entry, value);
    return true;
}

// True when an entry was removed; a missing one answers false, as the Secret Service does.
bool QtKeychainStore::remove(const QString& service, const QString& account)
{
    const Entry entry(service, account);
    const auto known = m_known.constFind(entry);
    if (known != m_known.constEnd() && !known.value())
        return false;
    QKeychain::DeletePasswordJob job(service);
    job.setKey(account);
    const QKeychain::Error error = run(job);
    if (error == QKeychain::NoError || error == QKeychain::EntryNotFound)
        m_known.insert(entry, std::nullopt);
    else
        m_known.remove(entry);
    return error == QKeychain::NoError;
}

} // namespace lantu
