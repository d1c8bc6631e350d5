#include "platform/QtKeychainStore.h"

#include <QTest>
#include <QTimer>
#include <QUuid>

using namespace lantu;

// Runs against the desktop's Secret Service; the test command provides one on a private D-Bus.
class TestKeychain : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writeReadRemove()
    {
        QtKeychainStore keychain;
        const QString service = "LantuTest-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
        QVERIFY(!keychain.read(service, "idx"));
        QVERIFY(keychain.write(service, "idx", "42"));
        QCOMPARE(keychain.read(service, "idx"), std::optional<QString>("42"));
        QVERIFY(keychain.write(service, "idx", "43"));
        QCOMPARE(keychain.read(service, "idx"), std::optional<QString>("43"));
        QVERIFY(keychain.remove(service, "idx"));
        QVERIFY(!keychain.read(service, "idx"));
    }

    // A call is synchronous for its caller: nothing else of the caller's thread runs while it waits (a reply
    // that closes the screen storing the session must come after the call). A timer already due and an
    // event already posted are still waiting after each kind of call, and run once control is back.
    void aCallRunsNothingElseMeanwhile()
    {
        QtKeychainStore keychain;
        const QString service = "LantuTest-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
        const std::function<void()> calls[] = {
            [&] { keychain.read(service, "idx"); },
            [&] { keychain.write(service, "idx", "42"); },
            [&] { keychain.remove(service, "idx"); },
        };
        for (const std::function<void()>& call : calls) {
            int ran = 0;
            QTimer::singleShot(0, this, [&ran] { ++ran; });
            QMetaObject::invokeMethod(this, [&ran] { ++ran; }, Qt::QueuedConnection);
            call();
            QCOMPARE(ran, 0);
            QTRY_COMPARE(ran, 2);
        }
        QVERIFY(!QtKeychainStore().read(service, "idx"));
    }

    // A call that stopped waiting leaves its job to the Secret Service's late answer, which must reach nothing
    // that is gone; later calls answer as usual. The service answers in order, so once a patient call has its
    // answer, the ones given up on have had theirs.
    void lateAnswersReachNothingGone()
    {
        const QString service = "LantuTest-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
        QtKeychainStore patient;
        QVERIFY(patient.write(service, "idx", "42"));
        QtKeychainStore impatient(0);
        const std::optional<QString> early = impatient.read(service, "idx");
        QVERIFY(!early || *early == QStringLiteral("42"));
        impatient.write(service, "token", "t");
        impatient.remove(service, "idx");
        QtKeychainStore afterwards;
        afterwards.remove(service, "token");
        QVERIFY(afterwards.write(service, "idx", "43"));
        QCOMPARE(QtKeychainStore().read(service, "idx"), std::optional<QString>("43"));
        QVERIFY(afterwards.remove(service, "idx"));
    }

    // The store answers some calls from what it learnt before; each answer must still be the Secret
    // Service's, and what it reports written or removed must be so for a store started afresh.
    void answersAgreeWithTheService()
    {
        QtKeychainStore keychain;
        const QString service = "LantuTest-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
        const auto freshRead = [&] { return QtKeychainStore().read(service, "idx"); };
        enum Call { Read, Write, Remove };
        struct Step
        {
            Call call;
            QString value; // written, or the one expected from a read (empty: missing)
            bool answer; // of a write or removal
        };
        const Step steps[] = {
            { Read, {}, false },
            { Remove, {}, false },
            { Write, "0", true },
            { Write, "0", true },
            { Read, "0", false },
            { Remove, {}, true },
            { Remove, {}, false },
            { Write, "0", true },
            { Write, "7", true },
            { Remove, {}, true },
            { Read, {}, false },
        };
        int at = 0;
        for (const Step& step : steps) {
            const QByteArray where = "step " + QByteArray::number(at++);
            const std::optional<QString> expected
                = step.value.isEmpty() ? std::nullopt : std::optional<QString>(step.value);
            switch (step.call) {
            case Read:
                QVERIFY2(keychain.read(service, "idx") == expected, where);
                continue;
            case Write:
                QVERIFY2(keychain.write(service, "idx", step.value) == step.answer, where);
                QVERIFY2(freshRead() == expected, where);
                continue;
            case Remove:
                QVERIFY2(keychain.remove(service, "idx") == step.answer, where);
                QVERIFY2(!freshRead(), where);
                continue;
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestKeychain)
#include "tst_keychain.moc"
