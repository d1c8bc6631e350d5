#include "foundation/ui/WebEngineSandbox.h"
#include "tests/screens/ScreenShot.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QTextStream>

using namespace lantu;

// Renders every picture of the gallery offscreen, at twice the point size, into PNG files of the folder
// given as the only argument (by default the one the build names).
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", "2");
    qputenv("TZ", "Asia/Shanghai");
    WebEngineSandbox::disableForRoot();
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(LANTU_SCREENS_DIR);
    QDir().mkpath(folder);
    QTextStream out(stdout);
    int failures = 0;
    for (const ScreenShot::Entry& entry : ScreenShot::all()) {
        TestEnvironment environment;
        std::unique_ptr<QWidget> widget = entry.make(environment);
        const QString path = folder + QLatin1Char('/') + entry.name + QStringLiteral(".png");
        if (widget && widget->grab().save(path)) {
            out << path << '\n';
        } else {
            out << "could not render " << entry.name << '\n';
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
