#include "foundation/ui/WebEngineSandbox.h"
#include "tests/screens/IntendedOverlap.h"
#include "tests/screens/ReachCheck.h"
#include "tests/screens/ScreenShot.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

using namespace lantu;

namespace {

const QString kReachFile = QStringLiteral("reach.txt");
const QString kFaultMark = QStringLiteral("FAULT ");
const QString kIntendedMark = QStringLiteral("intended ");

// Hit-testing follows what is shown: a picture made of a bare widget is shown as a window of its own, after
// its picture was taken, so the picture stays as it was made.
QStringList reachFindings(const ScreenShot::Entry& entry, QWidget* widget)
{
    if (!widget->isVisible())
        widget->show();
    QStringList lines;
    const ReachCheck check(widget);
    for (const ReachCheck::Finding& finding : check.findings()) {
        const QString reason = IntendedOverlap::reasonFor(entry.name, finding);
        const QString line = entry.name + QStringLiteral(": ") + finding.line();
        if (reason.isEmpty())
            lines.append(kFaultMark + line);
        else
            lines.append(kIntendedMark + line + QStringLiteral(" -- ") + reason);
    }
    return lines;
}

// Renders every picture and checks what a user can reach on it, into PNG files and the reach report.
int renderAll(const QString& folder)
{
    QDir().mkpath(folder);
    QFile::remove(folder + QLatin1Char('/') + kReachFile);
    QTextStream out(stdout);
    int failures = 0;
    QStringList reach;
    for (const ScreenShot::Entry& entry : ScreenShot::all()) {
        TestEnvironment environment;
        std::unique_ptr<QWidget> widget = entry.make(environment);
        const QString path = folder + QLatin1Char('/') + entry.name + QStringLiteral(".png");
        if (widget && widget->grab().save(path)) {
            out << path << '\n';
            reach += reachFindings(entry, widget.get());
        } else {
            out << "could not render " << entry.name << '\n';
            ++failures;
        }
    }
    QFile file(folder + QLatin1Char('/') + kReachFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return 1;
    QTextStream report(&file);
    report << "checked " << ScreenShot::all().size() << " pictures\n";
    for (const QString& line : reach)
        report << line << '\n';
    return failures == 0 ? 0 : 1;
}

// Prints the faults of the reach report that the last rendering wrote, one a line, and how many overlaps it
// found intended (listed with their reasons in the report); fails when it names a fault or is missing.
int printReach(const QString& folder)
{
    const QString path = folder + QLatin1Char('/') + kReachFile;
    QFile file(path);
    QTextStream out(stdout);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        out << "no reach report in " << folder << ": run screens first\n";
        return 1;
    }
    int faults = 0;
    int intended = 0;
    QTextStream in(&file);
    for (QString line = in.readLine(); !line.isNull(); line = in.readLine()) {
        if (line.startsWith(kFaultMark)) {
            out << line << '\n';
            ++faults;
        }
        intended += line.startsWith(kIntendedMark) ? 1 : 0;
    }
    out << faults << " faults, " << intended << " intended overlaps (with their reasons in " << path << ")\n";
    return faults == 0 ? 0 : 1;
}

} // namespace

// Renders every picture of the gallery offscreen, at twice the point size, into PNG files of the folder
// given as the only argument (by default the one the build names), and writes there which controls, lists
// and labels of each picture a user could not reach or read. With --reach first, prints that report instead
// and fails when it names a fault.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", "2");
    qputenv("TZ", "Asia/Shanghai");
    WebEngineSandbox::disableForRoot();
    QApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    const bool reach = arguments.value(0) == QStringLiteral("--reach");
    if (reach)
        arguments.removeFirst();
    const QString folder = arguments.isEmpty() ? QStringLiteral(LANTU_SCREENS_DIR) : arguments.first();
    return reach ? printReach(folder) : renderAll(folder);
}
