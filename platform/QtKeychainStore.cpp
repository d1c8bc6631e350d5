/*
 * Carries keychain requests to QtKeychain jobs on the keychain thread, and asks the Secret Service
 * where QtKeychain's own result cannot tell a missing entry from one it cannot reach. run posts
 * each request to that thread. Reads and removals chain a job with SecretServiceItems::find, and
 * every path shown ends by calling the answerer once: Done or Missing, with a value for a read, or
 * the default Answer, meaning unavailable.
 */
#include "platform/QtKeychainStore.h"

#include "platform/KeychainThread.h"
#include "platform/Logging.h"
#include "platform/SecretServiceItems.h"

#include <qt6keychain/keychain.h>

namespace lantu {

namespace {

using Answer = Keychain::Answer;
using Outcome = Keychain::Outcome;
using Found = SecretServiceItems::Found;
using Request = KeychainBackend::Request;
using Answerer = KeychainBackend::Answerer;

void start(QKeychain::Job* job, std::function<void(QKeychain::Job*)> finished)
{
    // The job deletes itself after finishing; using the job as the connection's context runs the
    // callback in the job's own thread.
    job->setAutoDelete(true);
    QObject::connect(job, &QKeychain::Job::finished, job, std::move(finished));
    job->start();
}

void failed(const char* what, const Request& request, const QKeychain::Job* job, const Answerer& answer)
{
    qCWarning(lcKeychain) << "keychain" << what << "failed:" << request.account << job->errorString();
    answer({});
}

void read(const Request& request, const Answerer& answer)
{
    auto* job = new QKeychain::ReadPasswordJob(request.service);
    job->setKey(request.account);
    start(job, [request, answer](QKeychain::Job* done) {
        if (done->error() == QKeychain::NoError) {
            // The finished job is the ReadPasswordJob created above, so the cast holds.
            answer({ Outcome::Done, static_cast<QKeychain::ReadPasswordJob*>(done)->textData() });
        } else if (done->error() != QKeychain::EntryNotFound) {
            failed("read", request, done, answer);
        } else {
            // QtKeychain reports not found even for an entry it cannot reach, so the Secret
            // Service decides: nothing there, or an item of another keyring, is Missing; an entry
            // still kept is answered unavailable.
            SecretServiceItems::find(request.service, request.account, [request, answer](Found found) {
                if (found == Found::Nothing || found == Found::OtherKeyring) {
                    answer({ Outcome::Missing, {} });
                    return;
                }
                qCWarning(lcKeychain) << "keychain entry kept but could not be read:" << request.account;
                answer({});
            });
        }
    });
}

void write(const Request& request, const Answerer& answer)
{
    auto* job = new QKeychain::WritePasswordJob(request.service);
    job->setKey(request.account);
    job->setTextData(request.value);
    start(job, [request, answer](QKeychain::Job* done) {
        if (done->error() == QKeychain::NoError)
            answer({ Outcome::Done, {} });
        else
            failed("write", request, done, answer);
    });
}

// Once QtKeychain says the entry is gone, the Secret Service must say so too.
void confirmRemoved(const Request& request, const Answerer& answer)
{
    SecretServiceItems::find(request.service, request.account, [request, answer](Found found) {
        if (found == Found::Nothing) {
            answer({ Outcome::Done, {} });
            return;
        }
        qCWarning(lcKeychain) << "keychain entry still kept after its removal (locked):" << request.account;
        answer({});
    });
}

void remove(const Request& request, const Answerer& answer, Found before)
{
    auto* job = new QKeychain::DeletePasswordJob(request.service);
    job->setKey(request.account);
    start(job, [request, answer, before](QKeychain::Job* done) {
        const QKeychain::Error error = done->error();
        // A job that finds nothing to delete is not a failure; an item of another keyring takes
        // QtKeychain's word, while any other removal is checked against the Secret Service.
        if (error != QKeychain::NoError && error != QKeychain::EntryNotFound)
            failed("removal", request, done, answer);
        else if (before == Found::OtherKeyring)
            answer({ error == QKeychain::NoError ? Outcome::Done : Outcome::Missing, {} });
        else
            confirmRemoved(request, answer);
    });
}

// A removal without a prompt takes only an item of an unlocked collection; a locked one, or one of a keyring that
// cannot say whether it is locked, stays.
void removeIfKept(const Request& request, const Answerer& answer)
{
    const bool withoutPrompt = request.call == KeychainBackend::Call::RemoveWithoutPrompt;
    // The lookup happens before any deletion, so an entry in a locked or unreadable collection is
    // never touched by a removal without a prompt.
    SecretServiceItems::find(request.service, request.account, [request, answer, withoutPrompt](Found found) {
        switch (found) {
        case Found::Nothing:
            answer({ Outcome::Missing, {} });
            return;
        // The keyring cannot say whether the item is there, so the answer is unavailable and
        // nothing is removed.
        case Found::Unknown:
            answer({});
            return;
        case Found::Locked:
        case Found::OtherKeyring:
            if (withoutPrompt) {
                answer({});
                return;
            }
            // A removal that may prompt goes on for locked items and for another keyring's items.
            [[fallthrough]];
        case Found::Unlocked:
            remove(request, answer, found);
            return;
        }
    });
}

} // namespace

void QtKeychainStore::run(const Request& request, Answerer answer)
{
    // Each request runs on the keychain thread, and its answerer is moved into the posted task.
    KeychainThread::post([request, answer = std::move(answer)] {
        switch (request.call) {
        case Call::Read:
            read(request, answer);
            return;
        case Call::Write:
            write(request, answer);
            return;
        case Call::Remove:
        case Call::RemoveWithoutPrompt:
            removeIfKept(request, answer);
            return;
        }
    });
}

} // namespace lantu
