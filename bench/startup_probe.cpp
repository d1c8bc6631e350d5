#include "app/StoreOperations.h"
#include "app/store/FetchRequest.h"
#include "app/store/HistroyList.h"
#include "app/store/LocalStore.h"
#include "bench/LongConversation.h"
#include "bench/ResidentMemory.h"
#include "foundation/CnHelper.h"
#include "foundation/ui/BaseViewController.h"
#include "foundation/ui/WebEngineSandbox.h"
#include "platform/AppPaths.h"
#include "platform/SystemSound.h"
#include "platform/sound/SoundEffectSystemSound.h"
#include "platform/views/Application.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Screen.h"
#include "platform/views/Window.h"
#include "program/Program.h"
#include "trip/ChatPicture.h"
#include "trip/TripSubsystem.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QTimer>

#include <cstdio>

using namespace lantu;

namespace {

const QString kOrderId = QStringLiteral("o5000");
constexpr int kMessages = 5000;

void report(const char* what)
{
    std::fprintf(
        stderr, "%s resident %lld kB\n", what, static_cast<long long>(residentKb(QStringLiteral("/proc/self/status"))));
    std::fflush(stderr);
}

// The long conversation in the app's own store, where the home screen's menus and the history find theirs.
void writeConversation()
{
    StoreOperations store(CnHelper::getCoreDataFilePath());
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const auto photo = ChatPicture::save(picture, AppPaths::documents(), QStringLiteral("probe-photo"));
    LongConversation(&store, photo ? photo->path : QString()).create(kOrderId, QString(), kMessages);
}

// Pushed over the home screen as the home screen pushes the conversation it opens.
void openConversation(Program& program)
{
    const std::shared_ptr<HistroyList> row
        = program.delegate()
              .storeOperations()
              ->managedObjectContext()
              ->fetch<HistroyList>(FetchRequest(HistroyList::entityDescription()).equal(HistroyList::Orderid, kOrderId))
              .value(0);
    auto* navigation = qobject_cast<NavigationController*>(program.delegate().window()->rootViewController());
    auto* home = navigation ? qobject_cast<BaseViewController*>(navigation->topViewController()) : nullptr;
    if (!row || !home) {
        std::fprintf(stderr, "no conversation or no home screen\n");
        return;
    }
    TripSubsystem trip;
    home->pushViewControllerCustom(trip.makeChatMainViewController(row, kOrderId, false));
}

} // namespace

// The start-up benchmark's memory probe (run by build/bench/startup_bench): lantu's program as its main()
// puts it together, in the data folder the benchmark prepared, after a conversation of 5,000 messages was
// written into the app's store. Prints its resident memory on the home screen after the settling time (the
// only argument, in milliseconds), then opens the conversation over the home screen and prints it again
// once as long has passed.
int main(int argc, char* argv[])
{
    WebEngineSandbox::disableForRoot();
    QApplication qtApp(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lantu"));
    QCoreApplication::setApplicationVersion(QStringLiteral(LANTU_VERSION));
    const int settleMs = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 8000;
    writeConversation();

    Application application;
    Application::setSharedApplication(&application);
    Screen::setHeight(Screen::kShortHeight);
    SoundEffectSystemSound sounds;
    SystemSound::setInstance(&sounds);
    Program program;
    program.launch(application, QString(), false);
    QTimer::singleShot(settleMs, [&] {
        report("home");
        openConversation(program);
        QTimer::singleShot(settleMs, [] {
            report("conversation");
            QCoreApplication::quit();
        });
    });
    const int code = QApplication::exec();
    SystemSound::setInstance(nullptr);
    Application::setSharedApplication(nullptr);
    return code;
}
