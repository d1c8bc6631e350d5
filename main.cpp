#include "foundation/ui/WebEngineSandbox.h"
#include "platform/AppSettings.h"
#include "platform/DesktopUrlOpener.h"
#include "platform/Logging.h"
#include "platform/SharedServices.h"
#include "platform/SystemSound.h"
#include "platform/TerminationSignals.h"
#include "platform/sound/SoundEffectSystemSound.h"
#include "platform/views/Application.h"
#include "platform/views/Screen.h"
#include "program/Program.h"

#include <QApplication>
#include <QCommandLineParser>

using namespace lantu;

namespace {

const QString kOlderSignInOption = QStringLiteral("older-sign-in");

// The URL the app was started with (a desktop entry passes one for the app's URL schemes), or nothing; and
// whether the older sign-in by number and password was asked for.
QString startUrl(const QApplication& qtApp, bool* olderSignIn)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Lantu passenger app"));
    parser.addHelpOption();
    parser.addOption(QCommandLineOption(
        kOlderSignInOption, QStringLiteral("Signed out: sign in by mobile number with a password or an SMS code.")));
    parser.addPositionalArgument(QStringLiteral("url"), QStringLiteral("A URL handed to the app."));
    parser.process(qtApp);
    *olderSignIn = parser.isSet(kOlderSignInOption);
    return parser.positionalArguments().value(0);
}

} // namespace

// Start-up only: the desktop's signals to end taken from the first moment, before the application object (only the
// dynamic loader's work comes before; TerminationSignals: one sent during the start waits until the run turns the
// event loop, and then closes the windows as their close button does), the web engine's switches, one running app per
// user (a later start hands its URL over and ends), the
// screen's height, the sound player, the desktop's opener of web pages, and then the application object launched with
// the app put together (the older sign-in when it was asked for), whose run ends with its window or with a signal from
// the desktop (Program::run). The web engine itself, and the OpenGL context it shares, come only with the first web
// page (WebPageFactory); Qt Multimedia only with the first sound or recording (MultimediaModule).
int main(int argc, char* argv[])
{
    TerminationSignals endings;
    WebEngineSandbox::disableForRoot();
    QApplication qtApp(argc, argv);
    endings.watch([](int) { Application::closeWindowsAndQuit(); });
    QCoreApplication::setApplicationName(QStringLiteral("lantu"));
    QCoreApplication::setApplicationVersion(QStringLiteral(LANTU_VERSION));
    bool olderSignIn = false;
    const QString url = startUrl(qtApp, &olderSignIn);

    Application application;
    Application::setSharedApplication(&application);
    if (application.handOffToRunningInstance(url))
        return 0;
    Screen::setHeight(
        AppSettings::intValue(QStringLiteral("screen/height"), Screen::kShortHeight) == Screen::kTallHeight
            ? Screen::kTallHeight
            : Screen::kShortHeight);
    SoundEffectSystemSound sounds;
    SystemSound::setInstance(&sounds);
    DesktopUrlOpener opener;
    UrlOpener::setInstance(&opener);

    int code = 0;
    {
        // The program, and the shared services its run made, end while the sound player and the opener are
        // still installed.
        Program program;
        program.launch(application, url, olderSignIn);
        code = program.run();
    }
    if (const int left = SharedServices::pending(); left > 0)
        qCWarning(lcApplication) << left << "shared services outlived the program that made them";
    UrlOpener::setInstance(nullptr);
    SystemSound::setInstance(nullptr);
    return code;
}
