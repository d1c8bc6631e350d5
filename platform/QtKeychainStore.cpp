#include "platform/QtKeychainStore.h"

#include "platform/KeychainThread.h"
#include "platform/Logging.h"

#include <memory>
#include <qt6keychain/keychain.h>

namespace lantu {

namespace {

struct Answer
{
    QKeychain::Error error = QKeychain::OtherError;
    QString errorString = QStringLiteral("the Secret Service did not answer in time");
    QString textData;
};

// Runs a job, made on the keychain's thread, to its end and gives its answer. A Secret Service that never
// answers (or waits on a prompt the user leaves open) must not hang the app, so the wait is bounded. A job
// given up on lives on: the library may still answer it, and it deletes itself then.
Answer run(const std::function<QKeychain::Job*()>& makeJob, int answerTimeoutMs)
{
    const auto answer = std::make_shared<Answer>();
    const auto work = [makeJob, answer](const std::function<void()>& finished) {
        QKeychain::Job* job = makeJob();
        job->setAutoDelete(true);
        QObject::connect(job, &QKeychain::Job::finished, job, [answer, finished](QKeychain::Job* done) {
            const auto* read = qobject_cast<const QKeychain::ReadPasswordJob*>(done);
            *answer = Answer { done->error(), done->errorString(), read ? read->textData() : QString() };
            finished();
        });
        job->start();
    };
    if (!KeychainThread::runAndWait(work, std::chrono::milliseconds(answerTimeoutMs)))
        return Answer();
    return *answer;
}

} // namespace

QtKeychainStore::QtKeychainStore(int answerTimeoutMs)
    : m_answerTimeoutMs(answerTimeoutMs)
{
}

std::optional<QString> QtKeychainStore::read(const QString& service, const QString& account)
{
    const Answer answer = run(
        [service, account] {
            auto* job = new QKeychain::ReadPasswordJob(service);
            job->setKey(account);
            return job;
        },
        m_answerTimeoutMs);
    const Entry entry(service, account);
    if (answer.error == QKeychain::EntryNotFound) {
        m_known.insert(entry, std::nullopt);
        return std::nullopt;
    }
    if (answer.error != QKeychain::NoError) {
        m_known.remove(entry);
        qCWarning(lcKeychain) << "keychain read failed:" << account << answer.errorString;
        return std::nullopt;
    }
    m_known.insert(entry, answer.textData);
    return answer.textData;
}

bool QtKeychainStore::write(const QString& service, const QString& account, const QString& value)
{
    const Entry entry(service, account);
    const auto known = m_known.constFind(entry);
    if (known != m_known.constEnd() && known.value() == value)
        return true;
    const Answer answer = run(
        [service, account, value] {
            auto* job = new QKeychain::WritePasswordJob(service);
            job->setKey(account);
            job->setTextData(value);
            return job;
        },
        m_answerTimeoutMs);
    if (answer.error != QKeychain::NoError) {
        m_known.remove(entry);
        qCWarning(lcKeychain) << "keychain write failed:" << account << answer.errorString;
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
    const QKeychain::Error error = run(
        [service, account] {
            auto* job = new QKeychain::DeletePasswordJob(service);
            job->setKey(account);
            return job;
        },
        m_answerTimeoutMs)
                                       .error;
    if (error == QKeychain::NoError || error == QKeychain::EntryNotFound)
        m_known.insert(entry, std::nullopt);
    else
        m_known.remove(entry);
    return error == QKeychain::NoError;
}

} // namespace lantu
