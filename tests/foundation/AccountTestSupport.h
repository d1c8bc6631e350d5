#pragma once

#include "foundation/CnLoginInfo.h"
#include "platform/Keychain.h"
#include "platform/KeychainBackend.h"
#include "platform/MemoryKeychain.h"
#include "tests/support/TestEnvironment.h"

#include <QObject>
#include <QStringList>

#include <functional>

namespace lantu {

// What the tests of the account state share: its sign-ins, what it stores and tells, and the keychain's calls.
namespace AccountTest {

inline const QString kService = QStringLiteral("QuorvinTaxi2");
using Answering = MemoryKeychain::Answering;

// A sign-in of the app that succeeds for that passenger, with their profile values; the token is "tok+&#" + uid, the
// account index 12.
void signIn(CnLoginInfo& info, const QString& uid, const QString& password = QString());
// What would make the app take itself for signed in, or hand a session's values to the service.
QStringList sessionLeftovers(CnLoginInfo& info);
// A stored session waits for the next start, unused by this run.
bool keepsStoredSession(const CnLoginInfo& info);
// What a start finds stored of the session: the preferences' values and the keychain's entries.
QStringList storedSession(TestEnvironment& env);
// Starts the app again over its files with the keychain answering as given; one that holds its answers gives up
// on them after the answer timeout.
void restartWith(TestEnvironment& env, Answering answering);
// The preferences file as written now.
QByteArray preferencesText(TestEnvironment& env);

// The notices the account state posts for the passenger, counted.
class Told final : public QObject
{
public:
    Told();
    int unread = 0;
    int notKept = 0;
    int earlierNotKept = 0;
    int keptAfterAll = 0;
    // "late" or "in time", for each sign-in with the stored session.
    QStringList read;
    // Who is signed in and whose stored session waits, as told: "signed-in/kept".
    QStringList passengers;

    // What the passenger (or the app for them) was told, in short.
    QStringList inShort() const;
};

// A store that tells the test of each call before the keychain's entries take it.
class CallSpy final : public KeychainBackend
{
public:
    CallSpy(KeychainBackend& store, std::function<void(const Request&)> seen);
    void run(const Request& request, Answerer answer) override;

private:
    KeychainBackend& m_store;
    std::function<void(const Request&)> m_seen;
};

// Every call the account state makes of the keychain, written down as "verb account", then passed on to the queue.
class RecordingKeychain final : public Keychain
{
public:
    explicit RecordingKeychain(Keychain& queue);

    QStringList calls;

    void read(const QString& service, const QString& account, QObject* context, Reply reply) override;
    void write(
        const QString& service, const QString& account, const QString& value, QObject* context, Reply reply) override;
    void remove(const QString& service, const QString& account, QObject* context, Reply reply) override;
    void removeWithoutPrompt(const QString& service, const QString& account, QObject* context, Reply reply) override;
    void whenAnsweringAgain(QObject* context, std::function<void()> then) override;
    void finishPending(std::chrono::milliseconds bound) override;

private:
    Keychain& m_queue;
};

} // namespace AccountTest

} // namespace lantu
