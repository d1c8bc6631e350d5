#include "platform/QtKeychainStore.h"

#include <QTest>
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
};

QTEST_GUILESS_MAIN(TestKeychain)
#include "tst_keychain.moc"
