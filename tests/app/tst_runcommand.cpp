#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

// The README's run command as a new user types it, offscreen: the app opens its first frame against the local
// test service, which sees the start-up's requests; a second start hands its URL to the first and ends; and
// stopping the command stops the service.
class TestRunCommand : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    QProcessEnvironment m_environment;

    QString output(QProcess& process, QString& seen)
    {
        seen += QString::fromUtf8(process.readAll());
        return seen;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A user of their own: fresh data, settings and runtime folders, and none of the caller's settings.
        m_environment = QProcessEnvironment::systemEnvironment();
        for (const QString& name : m_environment.keys()) {
            if (name.startsWith(QLatin1String("LANTU_")))
                m_environment.remove(name);
        }
        for (const char* folder : { "data", "config", "runtime" })
            QVERIFY(QDir(m_home.path()).mkpath(QString::fromLatin1(folder)));
        QFile::setPermissions(m_home.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_environment.insert("XDG_DATA_HOME", m_home.filePath("data"));
        m_environment.insert("XDG_CONFIG_HOME", m_home.filePath("config"));
        m_environment.insert("XDG_RUNTIME_DIR", m_home.filePath("runtime"));
        m_environment.insert("LANTU_CONFIG", m_home.filePath("config/none.ini"));
        m_environment.insert("LANTU_BUILD_DIR", QStringLiteral(LANTU_BUILD_DIR));
        m_environment.insert("QT_QPA_PLATFORM", "offscreen");
    }

    void runCommandOpensTheAppAgainstTheService()
    {
        QProcess run;
        run.setProcessEnvironment(m_environment);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start("bash", { QStringLiteral(LANTU_SOURCE_DIR "/scripts/run.sh") });
        QString seen;
        QTRY_VERIFY2_WITH_TIMEOUT(output(run, seen).contains("received command 10031"), qPrintable(seen), 120000);
        QTRY_VERIFY2_WITH_TIMEOUT(output(run, seen).contains("first frame after"), qPrintable(seen), 30000);
        QVERIFY(seen.contains("showing lantu::GuidesViewController"));
        const auto port = QRegularExpression("HTTP API on 127\\.0\\.0\\.1:(\\d+)").match(seen).captured(1).toUShort();
        QVERIFY(port != 0);

        QProcess second;
        second.setProcessEnvironment(m_environment);
        second.start(QStringLiteral(LANTU_BUILD_DIR "/lantu"), { "qeltalipay://result?code=9000" });
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QTRY_VERIFY2_WITH_TIMEOUT(
            output(run, seen).contains("incoming URL of the scheme qeltalipay"), qPrintable(seen), 30000);

        run.terminate();
        QVERIFY(run.waitForFinished(30000));
        QTcpSocket probe;
        probe.connectToHost("127.0.0.1", port);
        QVERIFY(!probe.waitForConnected(5000));
    }
};

QTEST_GUILESS_MAIN(TestRunCommand)
#include "tst_runcommand.moc"
