/*
 * Tests the local service's token check: the console lines that set its outcome, the reply each
 * outcome gives, and how a passenger the given SignInService does not know is taken on with the
 * session the app sent. check and naming build requests of the signed-in kind, as the app sends
 * them, and replyOf turns a reply body into a map. Each test makes its own TokenCheck and
 * SignInService. aNicknameOutlivesTheService keeps one TokenCheck and one TestEnvironment across
 * two SignInService instances, to stand for a restart of the service.
 */
#include "platform/Json.h"
#include "tests/support/TestEnvironment.h"
#include "tools/localservice/SignInService.h"
#include "tools/localservice/TokenCheck.h"

#include <QTest>

using namespace lantu;

namespace {

// A token check of a passenger as the app sends it.
ReceivedRequest check(const QString& pid, const QString& token, int idx)
{
    // The passenger goes in the params but the token and index go in the query, so the check reads
    // each from where the app puts it.
    ReceivedRequest request;
    request.kind = ReceivedRequest::Kind::SignedIn;
    request.cmd = ServiceCommand::VerifyToken;
    request.params.insert(QStringLiteral("pid"), pid);
    request.query.addQueryItem(QStringLiteral("token"), token);
    request.query.addQueryItem(QStringLiteral("idx"), QString::number(idx));
    return request;
}

// A SetName request from a signed-in passenger, used here to give the passenger a nickname.
ReceivedRequest naming(const QString& pid, const QString& name)
{
    ReceivedRequest request;
    request.kind = ReceivedRequest::Kind::SignedIn;
    request.cmd = ServiceCommand::SetName;
    request.params.insert(QStringLiteral("pid"), pid);
    request.params.insert(QStringLiteral("name"), name);
    return request;
}

// A body that is not a JSON object gives an empty map, so every value read from it is a default
// value; a code read this way is 0.
QVariantMap replyOf(const ScriptedReply& reply)
{
    return Json::parseObject(reply.body).value_or(QVariantMap());
}

} // namespace

class TestTokenCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Console lines: "check" with a known outcome sets it; any other "check" line gets the usage and changes
    // nothing; other verbs are not the token check's.
    void consoleLines_data()
    {
        // Whether runCommand takes the line at all, and the outcome the check holds afterwards.
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<int>("outcome");
        QTest::newRow("rejected") << "check rejected\n" << true << int(TokenCheck::Outcome::Rejected);
        // Spaces before, between and after the words are ignored, and so is the trailing newline
        // in the row above.
        QTest::newRow("spaces") << "  check   frozen " << true << int(TokenCheck::Outcome::Frozen);
        QTest::newRow("noname") << "check noname" << true << int(TokenCheck::Outcome::NameNotSet);
        // A word that names no outcome gets the usage and leaves the outcome at Ok, the value a
        // new TokenCheck starts with.
        QTest::newRow("unknown outcome") << "check later" << true << int(TokenCheck::Outcome::Ok);
        QTest::newRow("too many words") << "check ok now" << true << int(TokenCheck::Outcome::Ok);
        QTest::newRow("bare") << "check" << true << int(TokenCheck::Outcome::Ok);
        // A line for another verb gets no answer, so another handler can take it.
        QTest::newRow("driver's verb") << "accept 187654321" << false << int(TokenCheck::Outcome::Ok);
    }

    void consoleLines()
    {
        QFETCH(QString, line);
        QFETCH(bool, answered);
        QFETCH(int, outcome);
        TokenCheck tokenCheck;
        // runCommand answers with a value only for lines it takes.
        const std::optional<QString> answer = tokenCheck.runCommand(line);
        QCOMPARE(answer.has_value(), answered);
        QCOMPARE(int(tokenCheck.outcome()), outcome);
        // Only the rows that end with Ok get the usage; the answer to a line that sets an outcome
        // is not compared.
        if (answered && outcome == int(TokenCheck::Outcome::Ok))
            QCOMPARE(*answer, TokenCheck::commandHelp());
    }

    // Each outcome's answer; a passenger from an earlier run is taken on with the session the app kept.
    void answers_data()
    {
        QTest::addColumn<int>("outcome");
        QTest::addColumn<qint64>("code");
        QTest::addColumn<bool>("named");
        QTest::newRow("ok") << int(TokenCheck::Outcome::Ok) << qint64(0) << true;
        QTest::newRow("noname") << int(TokenCheck::Outcome::NameNotSet) << qint64(0) << false;
        QTest::newRow("rejected") << int(TokenCheck::Outcome::Rejected) << TokenCheck::kRejectedCode << false;
        QTest::newRow("frozen") << int(TokenCheck::Outcome::Frozen) << TokenCheck::kFrozenCode << false;
    }

    void answers()
    {
        QFETCH(int, outcome);
        QFETCH(qint64, code);
        QFETCH(bool, named);
        TestEnvironment env;
        SignInService signIn;
        QList<QPair<QString, int>> sessions;
        // Records each session the sign-in service takes on, so the test can tell whether the
        // check registered the passenger.
        connect(&signIn, &SignInService::signedIn, this, [&sessions](const QString& token, int idx) {
            sessions.append({ token, idx });
        });
        TokenCheck tokenCheck;
        tokenCheck.setOutcome(TokenCheck::Outcome(outcome));
        // Passenger 2042 is not known to this new SignInService, like a passenger from an earlier
        // run.
        const QVariantMap reply = replyOf(tokenCheck.reply(check("2042", "t-42", 7), signIn));
        QCOMPARE(reply.value("code").toLongLong(), code);
        QCOMPARE(reply.value("cmd").toInt(), commandNumber(ServiceCommand::VerifyToken));
        const QVariantMap result = reply.value("result").toMap();
        // A refused check takes no session on, and its result is not looked at.
        if (code != 0) {
            QVERIFY(sessions.isEmpty());
            return;
        }
        // The session is the one the app sent, token t-42 and index 7, taken on as it is rather
        // than a new one.
        QCOMPARE(sessions, (QList<QPair<QString, int>> { { "t-42", 7 } }));
        QCOMPARE(result.value("pid").toString(), QStringLiteral("2042"));
        QCOMPARE(result.value("token").toString(), QStringLiteral("t-42"));
        QCOMPARE(result.value("idx").toInt(), 7);
        const QVariantMap record = result.value("passengerinfo").toMap();
        QCOMPARE(record.value("name").toString(), named ? QStringLiteral("乘客2042") : QString());
        QCOMPARE(record.value("countrycode").toString(), QStringLiteral("86"));
    }

    // The nickname a passenger gave is the one a later run of the service takes the passenger on with; another
    // passenger still gets a stand-in.
    void aNicknameOutlivesTheService()
    {
        TestEnvironment env;
        // Only the sign-in service is replaced between the two blocks, as a restart would do,
        // while the token check and the environment remain.
        TokenCheck tokenCheck;
        {
            SignInService first;
            // Takes passenger 2042 on first, so the SetName that follows comes from a passenger
            // the service knows.
            tokenCheck.reply(check("2042", "t-42", 7), first);
            // reply gives an optional here; it is dereferenced because a SetName from a known
            // passenger is expected to be answered.
            QCOMPARE(replyOf(*first.reply(naming("2042", "Lisa"))).value("code").toLongLong(), 0);
        }
        SignInService later;
        const auto nameOf = [&](const QString& pid) {
            // Each check sends a new token and index; only the name in the record is read.
            const QVariantMap result = replyOf(tokenCheck.reply(check(pid, "t", 3), later)).value("result").toMap();
            return result.value("passengerinfo").toMap().value("name").toString();
        };
        QCOMPARE(nameOf("2042"), QStringLiteral("Lisa"));
        QCOMPARE(nameOf("3001"), QStringLiteral("乘客3001"));
    }

    // A check without a passenger is refused as a session that is not the service's.
    void noPassenger()
    {
        TestEnvironment env;
        SignInService signIn;
        TokenCheck tokenCheck;
        // An empty pid gets the same code as a Rejected outcome.
        const QVariantMap reply = replyOf(tokenCheck.reply(check(QString(), "t", 1), signIn));
        QCOMPARE(reply.value("code").toLongLong(), TokenCheck::kRejectedCode);
    }
};

QTEST_MAIN(TestTokenCheck)
#include "tst_tokencheck.moc"
