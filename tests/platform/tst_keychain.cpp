#include "platform/QtKeychainStore.h"
#include "platform/QueuedKeychain.h"
#include "tests/support/EventWait.h"
#include "tests/support/KeychainCall.h"

#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUuid>

using namespace lantu;

namespace {

using Outcome = Keychain::Outcome;

QString newService()
{
    return "LantuTest-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

std::unique_ptr<QueuedKeychain> secretService(int answerTimeoutMs = QueuedKeychain::kAnswerTimeoutMs)
{
    return std::make_unique<QueuedKeychain>(std::make_shared<QtKeychainStore>(), answerTimeoutMs);
}

// What a start of the app afresh would read.
std::optional<Keychain::Answer> freshRead(const QString& service)
{
    return KeychainCall::read(*secretService(), service, "idx");
}

} // namespace

// Runs against the desktop's Secret Service, unlocked; the test command provides one on a private D-Bus.
class TestKeychain : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The queue answers some calls from what it learnt before; each answer must still be the Secret Service's,
    // and what it reports written or removed must be so for a store started afresh.
    void answersAgreeWithTheService()
    {
        const std::unique_ptr<QueuedKeychain> keychain = secretService();
        const QString service = newService();
        enum Call { Read, Write, Remove };
        struct Step
        {
            Call call;
            QString value; // written, or the one a read finds (empty: missing)
            Outcome answer;
        };
        const Step steps[] = {
            { Read, {}, Outcome::Missing },
            { Remove, {}, Outcome::Missing },
            { Write, "0", Outcome::Done },
            { Write, "0", Outcome::Done },
            { Read, "0", Outcome::Done },
            { Remove, {}, Outcome::Done },
            { Remove, {}, Outcome::Missing },
            { Write, "0", Outcome::Done },
            { Write, "7", Outcome::Done },
            { Remove, {}, Outcome::Done },
            { Read, {}, Outcome::Missing },
        };
        int at = 0;
        for (const Step& step : steps) {
            const QByteArray where = "step " + QByteArray::number(at++);
            std::optional<Keychain::Answer> answer;
            switch (step.call) {
            case Read:
                answer = KeychainCall::read(*keychain, service, "idx");
                break;
            case Write:
                answer = KeychainCall::write(*keychain, service, "idx", step.value);
                break;
            case Remove:
                answer = KeychainCall::remove(*keychain, service, "idx");
                break;
            }
            QVERIFY2(answer && answer->outcome == step.answer, where);
            if (step.call == Read)
                QVERIFY2(answer->value == step.value, where);
            const std::optional<Keychain::Answer> fresh = freshRead(service);
            QVERIFY2(fresh, where);
            if (step.call == Write)
                QVERIFY2(fresh->outcome == Outcome::Done && fresh->value == step.value, where);
            if (step.call == Remove)
                QVERIFY2(fresh->outcome == Outcome::Missing, where);
        }
    }

    // No call waits: each returns before its answer, nothing of the caller's thread runs inside it (a reply that
    // closes the screen storing the session comes after the call), and the answers come on the caller's thread,
    // in the order of the calls.
    void callsNeverWaitAndAnswerInOrder()
    {
        const std::unique_ptr<QueuedKeychain> keychain = secretService();
        const QString service = newService();
        QObject context;
        QStringList answered;
        QList<QThread*> threads;
        const auto note = [&](const QString& what) {
            return [&, what](const Keychain::Answer&) {
                answered << what;
                threads << QThread::currentThread();
            };
        };
        int ran = 0;
        QTimer::singleShot(0, this, [&ran] { ++ran; });
        keychain->write(service, "idx", "42", &context, note("write"));
        keychain->read(service, "idx", &context, note("read"));
        keychain->remove(service, "idx", &context, note("remove"));
        QCOMPARE(ran, 0);
        QVERIFY(answered.isEmpty());
        QVERIFY(waitUntil([&] { return answered.size() == 3; }));
        QCOMPARE(answered, QStringList({ "write", "read", "remove" }));
        QVERIFY(
            std::all_of(threads.cbegin(), threads.cend(), [](QThread* t) { return t == QThread::currentThread(); }));
        QCOMPARE(ran, 1);
    }

    // A queue that stopped waiting, or is gone, leaves its jobs to the Secret Service's late answers, which must
    // reach nothing that is gone; another queue answers as usual, and a context that is gone gets no answer.
    void lateAnswersReachNothingGone()
    {
        const QString service = newService();
        QVERIFY(KeychainCall::write(*secretService(), service, "idx", "42"));
        {
            const std::unique_ptr<QueuedKeychain> impatient = secretService(0);
            QObject context;
            impatient->read(service, "idx", &context, [](const Keychain::Answer&) {});
            impatient->write(service, "token", "t", &context, [](const Keychain::Answer&) {});
        }
        {
            const std::unique_ptr<QueuedKeychain> leaving = secretService();
            auto* context = new QObject;
            bool answered = false;
            leaving->remove(service, "token", context, [&answered](const Keychain::Answer&) { answered = true; });
            delete context;
            const std::optional<Keychain::Answer> after = KeychainCall::read(*leaving, service, "idx");
            QVERIFY(after && after->outcome == Outcome::Done);
            QVERIFY(!answered);
        }
        const std::unique_ptr<QueuedKeychain> afterwards = secretService();
        KeychainCall::remove(*afterwards, service, "token");
        QCOMPARE(KeychainCall::write(*afterwards, service, "idx", "43")->outcome, Outcome::Done);
        QCOMPARE(freshRead(service)->value, QString("43"));
        QCOMPARE(KeychainCall::remove(*afterwards, service, "idx")->outcome, Outcome::Done);
    }

    // At exit the event loop no longer runs: the keychain's own answers still come, and nothing else does.
    void finishingDeliversTheLastAnswersOnly()
    {
        const QString service = newService();
        const std::unique_ptr<QueuedKeychain> keychain = secretService();
        QObject context;
        bool stored = false;
        int other = 0;
        QMetaObject::invokeMethod(
            this, [&other] { ++other; }, Qt::QueuedConnection);
        keychain->write(service, "idx", "42", &context,
            [&stored](const Keychain::Answer& answer) { stored = answer.outcome == Outcome::Done; });
        keychain->finishPending(std::chrono::seconds(10));
        QVERIFY(stored);
        QCOMPARE(other, 0);
        QCOMPARE(freshRead(service)->value, QString("42"));
        KeychainCall::remove(*keychain, service, "idx");
    }
};

QTEST_GUILESS_MAIN(TestKeychain)
#include "tst_keychain.moc"
