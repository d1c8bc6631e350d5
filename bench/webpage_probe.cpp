#include "bench/PageTaps.h"
#include "foundation/CnLoginInfo.h"
#include "foundation/ui/TermsViewController.h"
#include "foundation/ui/WebEngineSandbox.h"
#include "platform/MemoryKeychain.h"
#include "platform/QueuedKeychain.h"
#include "platform/SystemSound.h"
#include "platform/sound/SoundEffectSystemSound.h"
#include "platform/views/Application.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Screen.h"
#include "platform/views/Window.h"
#include "program/Program.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

using namespace lantu;

namespace {

constexpr int kPages = 2;
// Where the home screen's left title button sits, and how long its menu takes to slide in with time to spare.
const QPoint kLeftTitleButton(32, 42);
constexpr int kMenuMs = 1000;

QString shownText(const QWidget* widget)
{
    if (const auto* button = qobject_cast<const Button*>(widget))
        return button->currentTitle();
    if (const auto* label = qobject_cast<const Label*>(widget))
        return label->text();
    return QString();
}

// The visible widget of the window that shows the text with its centre inside the window, if any.
QWidget* shownWith(QWidget* window, const QString& text)
{
    const QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        const QPoint centre = widget->mapTo(window, widget->rect().center());
        if (widget->isVisible() && window->rect().contains(centre) && shownText(widget) == text)
            return widget;
    }
    return nullptr;
}

// A click at the centre of what shows the text, sent to the window as a user's; nothing when nothing shows it.
void clickOn(QWidget* window, const QString& text)
{
    if (QWidget* widget = shownWith(window, text))
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, widget->mapTo(window, widget->rect().center()));
}

// What the window draws uppermost at a point of a widget's: the last visible child there, and so on down.
QWidget* drawnAt(QWidget* parent, QPoint point)
{
    const QObjectList children = parent->children();
    for (auto child = children.crbegin(); child != children.crend(); ++child) {
        auto* widget = qobject_cast<QWidget*>(*child);
        if (widget && !widget->isWindow() && widget->isVisible() && widget->geometry().contains(point))
            return drawnAt(widget, point - widget->pos());
    }
    return parent;
}

// The part of the window where the page on top shows, once its engine's page is made and drawn uppermost;
// nothing before. Until then other views show there: the menu the tap closes, the home screen, the pictures
// of the screens a transition moves over the window.
QRect pageArea(Window* window)
{
    auto* navigation = qobject_cast<NavigationController*>(window->rootViewController());
    auto* screen = navigation ? qobject_cast<TermsViewController*>(navigation->topViewController()) : nullptr;
    QWidget* view = screen ? screen->webView() : nullptr;
    if (!view || !view->isVisible() || view->findChildren<QWidget*>().isEmpty())
        return {};
    QRect shown(view->mapTo(window, QPoint(0, 0)), view->size());
    for (QWidget* parent = view->parentWidget(); parent != window; parent = parent->parentWidget())
        shown &= QRect(parent->mapTo(window, QPoint(0, 0)), parent->size());
    QWidget* drawn = drawnAt(window, shown.center());
    return view->isAncestorOf(drawn) ? shown : QRect();
}

// A passenger whose session the app kept from an earlier run, in a keychain in memory (the probe needs no
// desktop keyring), signed in as the app's sign-ins do: the app starts signed in, as the left menu needs, and
// the service takes the session on at its token check.
void keepSession()
{
    CnLoginInfo* account = CnLoginInfo::instance();
    account->load();
    account->setMobile(QStringLiteral("13912345678"));
    account->signInSucceeded({ QStringLiteral("1001"), QStringLiteral("probe-token"), 7, QString() });
}

} // namespace

// The web page benchmark's probe of lantu (run by build/bench/webpage_bench): lantu's program as its main()
// puts it together, in the data folder and with the service the benchmark prepared. Once the home screen has
// settled (the only argument, in milliseconds), the passenger opens the left menu and taps "打车攻略", and
// goes back home once the page's text showed; then again.
int main(int argc, char* argv[])
{
    WebEngineSandbox::disableForRoot();
    QApplication qtApp(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lantu"));
    QCoreApplication::setApplicationVersion(QStringLiteral(LANTU_VERSION));
    const int settleMs = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 3000;

    Application application;
    Application::setSharedApplication(&application);
    Screen::setHeight(Screen::kShortHeight);
    SoundEffectSystemSound sounds;
    SystemSound::setInstance(&sounds);
    QueuedKeychain keychain(std::make_shared<MemoryKeychain>());
    Keychain::setInstance(&keychain);
    keepSession();
    Program program;
    program.launch(application, QString(), false);
    Window* window = program.delegate().window();
    PageTaps taps(window, kPages, settleMs,
        { .prepare =
                [window](const std::function<void()>& tapNow) {
                    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, kLeftTitleButton);
                    QTimer::singleShot(kMenuMs, tapNow);
                },
            .tap = [window] { clickOn(window, QStringLiteral("打车攻略")); },
            .area = [window] { return pageArea(window); },
            .leave = [window] { clickOn(window, QStringLiteral("返回")); } });
    taps.start();
    const int code = QApplication::exec();
    Keychain::setInstance(nullptr);
    SystemSound::setInstance(nullptr);
    Application::setSharedApplication(nullptr);
    return code;
}
