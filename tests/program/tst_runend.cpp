#include "foundation/AdvManager.h"
#include "foundation/CnHelper.h"
#include "foundation/net/ServiceCommand.h"
#include "platform/AppPaths.h"
#include "platform/UserDefaults.h"
#include "tests/support/DisplayRelay.h"
#include "tests/support/WindowCloseRequest.h"
#include "tools/localservice/LocalHttpService.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace lantu;

namespace {

// How the run is ended.
enum class Ending {
    CloseButton, // the window manager's close request, as the window's close button sends it
    Signal, // SIGTERM from the desktop, once the start's request is on its way
    DuringTheStart, // SIGTERM while the application object is made, as the program connects to the display
};

// The start's first command, which the service holds from then on.
constexpr ServiceCommand kHeld = ServiceCommand::GetCityConfig;
constexpr int kStartBoundMs = 60000;

// Whether the process catches SIGTERM (its handler installed), as /proc tells.
bool catchesTerm(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    const QRegularExpressionMatch caught
        = QRegularExpression(QStringLiteral("^SigCgt:\\s*([0-9a-f]+)$"), QRegularExpression::MultilineOption)
              .match(QString::fromLatin1(status.readAll()));
    return caught.hasMatch() && (caught.captured(1).toULongLong(nullptr, 16) & (1ULL << (SIGTERM - 1))) != 0;
}

} // namespace

Q_DECLARE_METATYPE(Ending)

// The program as main runs it, in a process of its own on an X server of the test's own, against the local test
// service: however its run ends, with requests still on their way, every shared service its run made ends inside the
// run, and it exits with status 0 (no crash as its objects go after main). A passenger who is signed out, past the
// guide, with advertisement counts still to report (whose report the run's end sends), on the older sign-in by number;
// the service holds the start's first request and never answers. A signal that comes while the application object is
// made finds the program watching for it already: the program connects to the display only then, and has asked the
// service nothing.
class TestRunEnd : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    LocalHttpService m_service;

    // The user's folders, as the program finds them: the preferences of a passenger past the guide, with counts
    // of an advertisement shown and not yet reported.
    void preparePreferences()
    {
        const QString dataHome = m_home.filePath(QStringLiteral("data"));
        QVERIFY(QDir().mkpath(dataHome + QStringLiteral("/lantu/Preferences")));
        UserDefaults defaults(dataHome + QStringLiteral("/lantu/Preferences/preferences.plist"));
        UserDefaults::setStandardUserDefaults(&defaults);
        const auto standardBack = qScopeGuard([] { UserDefaults::setStandardUserDefaults(nullptr); });
        CnHelper::closeGuides();
        const QVariantMap shown { { "advid", 101 }, { "showCount", 2 }, { "showTime", 9 }, { "linkCount", 1 } };
        defaults.setObjectForKey(
            QVariantList { QVariantList { shown }, QVariantList(), QVariantList() }, AdvManager::kStoreKey);
        QVERIFY(defaults.synchronize());
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString& name : environment.keys()) {
            if (name.startsWith(QLatin1String("LANTU_")))
                environment.remove(name);
        }
        for (const char* folder : { "data", "config", "cache" })
            environment.insert(QStringLiteral("XDG_%1_HOME").arg(QString::fromLatin1(folder).toUpper()),
                m_home.filePath(QString::fromLatin1(folder)));
        // A runtime folder of its own: there the program finds the socket of a lantu already running for the same
        // user, to which it would hand over and end.
        environment.insert("XDG_RUNTIME_DIR", m_home.filePath("runtime"));
        environment.insert("LANTU_CONFIG", m_home.filePath("config/none.ini"));
        const QString port = QString::number(m_service.port());
        for (const char* service : { "API", "REGEO", "MAPSEARCH" }) {
            environment.insert(QStringLiteral("LANTU_%1_HOST").arg(QLatin1String(service)), "127.0.0.1");
            environment.insert(QStringLiteral("LANTU_%1_PORT").arg(QLatin1String(service)), port);
        }
        environment.insert(
            "LANTU_MAP_TILES", QStringLiteral("http://127.0.0.1:%1/tiles/{z}/{x}/{y}.png?scale={scale}").arg(port));
        environment.insert("LANTU_LOCATION_SOURCE", "none");
        return environment;
    }

private Q_SLOTS:
    void initTestCase()
    {
        AppPaths::setRoot(m_home.filePath(QStringLiteral("service")));
        QVERIFY(m_service.listen() != 0);
        for (const char* folder : { "data", "config", "cache", "runtime" })
            QVERIFY(QDir(m_home.path()).mkpath(QString::fromLatin1(folder)));
        QFile::setPermissions(m_home.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void init()
    {
        m_signalledAtConnection = m_watchedAtConnection = false;
        m_askedAtConnection = -1;
        QDir(m_home.filePath(QStringLiteral("data"))).removeRecursively();
        m_service.clearReply(kHeld);
        m_service.releaseHeld();
        m_service.clearReceived();
    }

    void aRunEndsWithoutACrashWhateverIsOnItsWay_data()
    {
        QTest::addColumn<Ending>("ending");
        QTest::newRow("the window's close button, a request held") << Ending::CloseButton;
        QTest::newRow("SIGTERM, a request held") << Ending::Signal;
        QTest::newRow("SIGTERM while the application object is made") << Ending::DuringTheStart;
    }

    void aRunEndsWithoutACrashWhateverIsOnItsWay()
    {
        QFETCH(Ending, ending);
        preparePreferences();
        ScriptedReply held = ScriptedReply::code(kHeld, 0);
        held.hold = true;
        m_service.setReply(kHeld, held);
        QProcessEnvironment environment = this->environment();
        DisplayRelay display;
        QProcess run;
        if (ending == Ending::DuringTheStart) {
            QVERIFY(display.listen());
            environment.insert("DISPLAY", display.name());
            display.setStepBeforeConnecting([this, &run] { signalAsTheDisplayIsConnected(run.processId()); });
        }
        run.setProcessEnvironment(environment);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QStringLiteral(LANTU_PROGRAM), { QStringLiteral("--older-sign-in") });
        QVERIFY(run.waitForStarted());
        const qint64 pid = run.processId();
        if (ending == Ending::Signal) {
            QTRY_VERIFY_WITH_TIMEOUT(m_service.heldCount() == 1, kStartBoundMs);
            QCOMPARE(::kill(pid_t(pid), SIGTERM), 0);
        } else if (ending == Ending::CloseButton) {
            QTRY_VERIFY_WITH_TIMEOUT(m_service.heldCount() == 1, kStartBoundMs);
            QVERIFY(
                QTest::qWaitFor([pid] { return WindowCloseRequest::send(pid, QStringLiteral("岚途打车")); }, 10000));
        }
        const bool ended = QTest::qWaitFor([&run] { return run.state() == QProcess::NotRunning; }, kStartBoundMs);
        if (!ended) {
            run.kill();
            run.waitForFinished();
        }
        const QString output = QString::fromUtf8(run.readAll());
        QVERIFY2(ended, qPrintable(QStringLiteral("the run goes on:\n") + output));
        if (ending == Ending::DuringTheStart) {
            QVERIFY2(m_signalledAtConnection,
                qPrintable(QStringLiteral("the program never connected to the display:\n") + output));
            QVERIFY2(m_watchedAtConnection,
                qPrintable(QStringLiteral("the program connected to the display before it watched for the desktop's "
                                          "signals:\n")
                    + output));
            QVERIFY2(m_askedAtConnection == 0,
                qPrintable(QStringLiteral("the service was asked %1 times before the program connected to the "
                                          "display")
                               .arg(m_askedAtConnection)));
        }
        QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0,
            qPrintable(
                QStringLiteral("exit code %1, status %2:\n%3").arg(run.exitCode()).arg(run.exitStatus()).arg(output)));
        QVERIFY2(!output.contains(QStringLiteral("outlived the program")),
            qPrintable(QStringLiteral("shared services ended after the run:\n") + output));
        if (ending != Ending::CloseButton)
            QVERIFY2(output.contains(QStringLiteral("ending the run on SIGTERM")), qPrintable(output));
    }

private:
    bool m_signalledAtConnection = false;
    bool m_watchedAtConnection = false;
    qsizetype m_askedAtConnection = -1;

    // The program waits inside its connect for the display's first answer: what it holds now, it held as it
    // connected. Its first connection is made while the application object is made, before the program could turn
    // its event loop; the signal comes then.
    void signalAsTheDisplayIsConnected(qint64 pid)
    {
        if (m_signalledAtConnection)
            return;
        m_signalledAtConnection = true;
        m_watchedAtConnection = catchesTerm(pid);
        m_askedAtConnection = m_service.received().size();
        ::kill(pid_t(pid), SIGTERM);
    }
};

QTEST_MAIN(TestRunEnd)
#include "tst_runend.moc"
