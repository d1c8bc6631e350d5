#include "foundation/net/QVSockCenter.h"
#include "foundation/net/ServiceSettings.h"
#include "platform/AppSettings.h"
#include "platform/Json.h"
#include "tools/localservice/ChatReplies.h"
#include "tools/localservice/LocalHttpService.h"
#include "tools/localservice/LocalPushServer.h"
#include "tools/localservice/ScriptedDriver.h"

#include <QCommandLineParser>
#include <QFile>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <unistd.h>

using namespace lantu;

namespace {

// Each command as it arrives, so whoever runs the service beside the app sees the app's traffic, and each SMS
// code, which this service sends nowhere else, so that any number can sign in.
void printCommands(LocalHttpService& http, QTextStream& out)
{
    QObject::connect(&http, &LocalHttpService::requestReceived, &http, [&out](ServiceCommand cmd) {
        // Files, tiles, pages and map searches carry no command.
        if (cmd != ServiceCommand {})
            out << "received command " << commandNumber(cmd) << Qt::endl;
    });
    QObject::connect(
        &http.signIn(), &SignInService::codeIssued, &http, [&out](const QString& mobile, const QString& code) {
            out << "SMS code for " << mobile << ": " << code << Qt::endl;
        });
    QObject::connect(
        &http.account(), &AccountService::codeIssued, &http, [&out](const QString& mobile, const QString& code) {
            out << "SMS code for " << mobile << " (number sign-in): " << code << Qt::endl;
        });
    QObject::connect(&http.promotion(), &PromotionService::invitationSent, &http,
        [&out](int numbers) { out << "invitation sent to " << numbers << " numbers" << Qt::endl; });
}

// What the app says on the push channel, without its token.
void printPushMessages(const LocalPushServer& push, QTextStream& out)
{
    QObject::connect(&push, &LocalPushServer::messageReceived, &push, [&out](const QByteArray& message) {
        const QVariantMap parsed = Json::parseObject(message).value_or(QVariantMap());
        switch (pushCommandOf(parsed)) {
        case PushCommand::Authenticate:
            out << "push: authentication of passenger " << parsed.value("request").toMap().value("pid").toString()
                << Qt::endl;
            break;
        case PushCommand::Heartbeat:
            out << "push: heartbeat" << Qt::endl;
            break;
        case PushCommand::Acknowledge:
            out << "push: event " << parsed.value("idx").toLongLong() << " acknowledged" << Qt::endl;
            break;
        default:
            out << "push: a message of " << message.size() << " bytes" << Qt::endl;
            break;
        }
    });
    QObject::connect(&push, &LocalPushServer::clientConnected, &push, [&out] { out << "push: connected" << Qt::endl; });
    QObject::connect(
        &push, &LocalPushServer::clientDisconnected, &push, [&out] { out << "push: disconnected" << Qt::endl; });
}

// Lines typed on standard input steer the driver, so a ride can be played through by hand, the answer of
// the token checks, so that each way a stored session ends can be seen at the app's next start, and the
// refusals of publications ("refuse 2006 MSG", "refuse 3021", "refuse off").
void readConsole(ScriptedDriver& driver, TokenCheck& tokenCheck, PublishingService& publishing, QTextStream& out)
{
    auto* notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &driver);
    auto* input = new QFile(&driver);
    if (!input->open(STDIN_FILENO, QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        notifier->setEnabled(false);
        return;
    }
    QObject::connect(
        notifier, &QSocketNotifier::activated, &driver, [&driver, &tokenCheck, &publishing, &out, notifier, input] {
            const QByteArray line = input->readLine();
            if (line.isEmpty()) {
                notifier->setEnabled(false); // the end of the input
                return;
            }
            const QString text = QString::fromUtf8(line);
            if (text.trimmed().isEmpty())
                return;
            if (const std::optional<QString> answer = tokenCheck.runCommand(text))
                out << *answer << Qt::endl;
            else if (const std::optional<QString> refusal = publishing.runCommand(text))
                out << *refusal << Qt::endl;
            else
                out << driver.runCommand(text) << Qt::endl;
        });
}

} // namespace

// The local test service on 127.0.0.1, for running the app on one machine without the real service:
// the HTTP API, the reverse-geocoding and map search services, the map tiles and the push channel.
int main(int argc, char* argv[])
{
    // Tiles are drawn with fonts, which need a GUI application; it needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The app's own name, so both read the same settings file and agree on ports and shared values.
    QCoreApplication::setApplicationName(QStringLiteral("lantu"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local test service of the Lantu passenger app"));
    parser.addHelpOption();
    const QCommandLineOption httpPort(QStringLiteral("http-port"), QStringLiteral("Port of the HTTP API."),
        QStringLiteral("port"), ServiceSettings::apiPort());
    parser.addOption(httpPort);
    const QCommandLineOption pushPortOption(QStringLiteral("push-port"),
        QStringLiteral("Port of the push channel (0 takes a free one)."), QStringLiteral("port"),
        QString::number(AppSettings::intValue(QStringLiteral("push/port"), QVSockCenter::kDefaultPushPort)));
    parser.addOption(pushPortOption);
    const QCommandLineOption tokenCheckOption(QStringLiteral("token-check"),
        QStringLiteral("How token checks are answered: ok, noname, rejected or frozen."), QStringLiteral("outcome"),
        AppSettings::value(TokenCheck::kSettingKey, QStringLiteral("ok")));
    parser.addOption(tokenCheckOption);
    parser.process(app);
    const std::optional<TokenCheck::Outcome> tokenCheck = TokenCheck::outcomeNamed(parser.value(tokenCheckOption));
    if (!tokenCheck) {
        err << "not a token check outcome: " << parser.value(tokenCheckOption) << Qt::endl;
        return 2;
    }

    bool ok = false;
    const uint requested = parser.value(httpPort).toUInt(&ok);
    if (!ok || requested > 0xffff) {
        err << "not a port: " << parser.value(httpPort) << Qt::endl;
        return 2;
    }
    LocalHttpService http;
    if (http.listen(static_cast<quint16>(requested)) == 0) {
        err << "cannot listen for the HTTP API on 127.0.0.1:" << requested << Qt::endl;
        return 1;
    }
    http.tokenCheck().setOutcome(*tokenCheck);
    out << "HTTP API on 127.0.0.1:" << http.port() << Qt::endl;
    out << "map search and map tiles on the same port" << Qt::endl;
    printCommands(http, out);

    LocalPushServer push;
    const int pushPort = parser.value(pushPortOption).toInt(&ok);
    if (!ok || pushPort < 0 || pushPort > 0xffff || !push.listen(static_cast<quint16>(pushPort))) {
        err << "cannot listen for the push channel on 127.0.0.1:" << pushPort << Qt::endl;
        return 1;
    }
    out << "push channel on 127.0.0.1:" << push.port() << Qt::endl;
    printPushMessages(push, out);

    // A driver takes every order it hears of after the set delay; more on standard input.
    ScriptedDriver driver(http, push);
    driver.acceptPublishedOrders(std::max<qint64>(
        0, AppSettings::intValue(ScriptedDriver::kAcceptDelayKey, ScriptedDriver::kDefaultAcceptDelayMs)));
    QObject::connect(&driver, &ScriptedDriver::orderPublished, &driver,
        [&out](const QString& orderId) { out << "order " << orderId << " published" << Qt::endl; });
    ChatReplies chatReplies(http, driver);
    readConsole(driver, http.tokenCheck(), http.publishing(), out);
    out << "driver: " << ScriptedDriver::commandHelp() << Qt::endl;
    out << TokenCheck::commandHelp() << Qt::endl;
    return app.exec();
}
