#include "platform/Json.h"
#include "tests/support/TestEnvironment.h"
#include "tools/localservice/AccountService.h"
#include "tools/localservice/ConversationExtrasService.h"
#include "tools/localservice/LocalHttpService.h"
#include "tools/localservice/LocalPushServer.h"
#include "tools/localservice/ScriptedDriver.h"
#include "tools/localservice/SignInService.h"

#include <QRegularExpression>
#include <QTest>

#include <functional>

using namespace lantu;

namespace {

ReceivedRequest request(ServiceCommand cmd, const QVariantMap& params = {})
{
    ReceivedRequest received;
    received.cmd = cmd;
    received.params = params;
    return received;
}

QVariantMap resultOf(const std::optional<ScriptedReply>& reply)
{
    return reply ? Json::parseObject(reply->body).value_or(QVariantMap()).value("result").toMap() : QVariantMap();
}

// What one start of the service keeps, thrown away when it stops.
struct Start
{
    LocalHttpService http;
    LocalPushServer push;
    ScriptedDriver driver { http, push };
    ConversationExtrasService extras;
    SignInService signIn;
    AccountService account;
};

using IdOf = std::function<QString(Start&)>;

// The passenger of a mobile number signed in by SMS code: the result's user id and index.
QVariantMap smsSignIn(SignInService& service, const QString& mobileText)
{
    service.reply(request(ServiceCommand::GetVerifyCode, { { "mob", mobileText } }));
    return resultOf(service.reply(
        request(ServiceCommand::StartUse, { { "mob", mobileText }, { "verify", service.pendingCode(mobileText) } })));
}

} // namespace

Q_DECLARE_METATYPE(IdOf)

// Ids the local test service hands out and a client keeps or sees: a later start of the service, such as the run
// command's next start, never hands out one of an earlier start.
class TestServiceIds : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newAfterARestart_data()
    {
        QTest::addColumn<IdOf>("idOf");
        QTest::addColumn<QString>("form");
        QTest::newRow("order id") << IdOf([](Start& start) {
            return resultOf(start.http.publishing().reply(request(ServiceCommand::PublishOrder)))
                .value("oid")
                .toString();
        }) << "^[0-9]{9}$";
        QTest::newRow("file id") << IdOf([](Start& start) { return start.driver.putFile("#!AMR\n", 2, "audio/amr"); })
                                 << "^file-[0-9]{9}$";
        QTest::newRow("pushed event index")
            << IdOf([](Start& start) { return QString::number(start.push.takeEventIndex()); }) << "^[0-9]{9}$";
        QTest::newRow("trade number") << IdOf([](Start& start) {
            return resultOf(start.extras.reply(request(ServiceCommand::GetPayOrderInfo, { { "oid", "123456789" } })))
                .value("tno")
                .toString();
        }) << "^T123456789[0-9]{9}$";
    }

    void newAfterARestart()
    {
        QFETCH(IdOf, idOf);
        QFETCH(QString, form);
        TestEnvironment env;
        QStringList ids;
        const auto start = [&ids, &idOf] {
            Start service;
            for (int i = 0; i < 3; ++i)
                ids.append(idOf(service));
        };
        start();
        // Started again at once: the clock still shows the second of the earlier start.
        start();
        // The run command's next start a few seconds later.
        env.scheduler().advance(4000);
        start();
        // The system clock was set back a day.
        env.scheduler().setNow(env.scheduler().now() - 24 * 3600 * 1000);
        start();
        const QRegularExpression pattern(form);
        for (const QString& id : std::as_const(ids))
            QVERIFY2(pattern.match(id).hasMatch(), qPrintable(id));
        QCOMPARE(QStringList(ids).removeDuplicates(), 0);
    }

    // A mobile number keeps its user id at every start and no other number gets it, whichever signs in first,
    // by SMS or by password.
    void passengerKeepsTheUserId_data()
    {
        QTest::addColumn<bool>("password");
        QTest::newRow("SMS code") << false;
        QTest::newRow("password") << true;
    }

    void passengerKeepsTheUserId()
    {
        QFETCH(bool, password);
        TestEnvironment env;
        const auto signIn = [password](Start& start, const QString& number) {
            if (!password)
                return smsSignIn(start.signIn, QStringLiteral("86#") + number).value("pid").toString();
            start.account.setPassword(number, QStringLiteral("abc123"));
            return resultOf(
                start.account.reply(request(ServiceCommand::Login, { { "mob", number }, { "pwd", "abc123" } })))
                .value("pid")
                .toString();
        };
        QString first;
        QString second;
        {
            Start start;
            first = signIn(start, QStringLiteral("13800000001"));
            second = signIn(start, QStringLiteral("13900000002"));
        }
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9]{8}$")).match(first).hasMatch());
        QVERIFY(first != second);
        Start restarted;
        QCOMPARE(signIn(restarted, QStringLiteral("13900000002")), second);
        QCOMPARE(signIn(restarted, QStringLiteral("13800000001")), first);
    }

    // A passenger the token check took on after a restart is the same passenger when the number signs in
    // again: same user id, same index.
    void takenOnPassengerSignsInAgain()
    {
        TestEnvironment env;
        QString pid;
        {
            Start start;
            pid = smsSignIn(start.signIn, QStringLiteral("86#13800000001")).value("pid").toString();
        }
        Start restarted;
        restarted.signIn.checkedSession(pid, QStringLiteral("t-1"), 7);
        const QVariantMap again = smsSignIn(restarted.signIn, QStringLiteral("86#13800000001"));
        QCOMPARE(again.value("pid").toString(), pid);
        QCOMPARE(again.value("idx").toInt(), 7);
        QCOMPARE(smsSignIn(restarted.signIn, QStringLiteral("86#13900000002")).value("idx").toInt(), 8);
    }
};

QTEST_MAIN(TestServiceIds)
#include "tst_serviceids.moc"
