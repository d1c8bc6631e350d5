#include "foundation/CnHelper.h"
#include "platform/AppPaths.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

using namespace lantu;

namespace {

// Milliseconds from starting the program to its line about the first frame, or -1 when none came (or the
// line does not name the screen expected).
qint64 timeToFirstFrame(const QString& program, const QProcessEnvironment& environment, const QByteArray& screen = {})
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    QByteArray output;
    qint64 elapsed = -1;
    while (elapsed < 0 && clock.elapsed() < 30000 && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(100);
        output += process.readAll();
        if (output.contains("first frame"))
            elapsed = clock.elapsed();
    }
    if (!output.contains(screen))
        elapsed = -1;
    process.kill();
    process.waitForFinished(5000);
    if (elapsed < 0)
        QTextStream(stderr) << program << " showed no frame:\n" << output << Qt::endl;
    return elapsed;
}

qint64 median(QList<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values[values.size() / 2];
}

// A data folder where this version's guide was closed, so lantu opens on its home screen.
void closeGuides(const QString& dataHome)
{
    qputenv("XDG_DATA_HOME", dataHome.toLocal8Bit());
    QCoreApplication::setApplicationName(QStringLiteral("lantu"));
    UserDefaults defaults(AppPaths::preferencesFile());
    UserDefaults::setStandardUserDefaults(&defaults);
    CnHelper::closeGuides();
    defaults.synchronize();
    UserDefaults::setStandardUserDefaults(nullptr);
}

} // namespace

// Start-up time: from starting lantu to the first frame of its home screen, beside a minimal Qt Widgets
// window started the same way (same environment, same display), alternating, after one start of each to
// warm the caches. Prints both medians and their ratio. Run by hand: build/bench/startup_bench [runs].
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 7;
    QTemporaryDir home;
    closeGuides(home.filePath(QStringLiteral("data")));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("LANTU_CONFIG"), home.filePath(QStringLiteral("none.ini")));
    environment.insert(QStringLiteral("LANTU_APP_INSTANCESOCKET"), home.filePath(QStringLiteral("instance")));
    const QString lantu = QStringLiteral(LANTU_PROGRAM);
    const QString minimal = QStringLiteral(MINIMAL_WINDOW_PROGRAM);

    timeToFirstFrame(lantu, environment);
    timeToFirstFrame(minimal, environment);
    QList<qint64> lantuTimes;
    QList<qint64> minimalTimes;
    for (int i = 0; i < runs; ++i) {
        lantuTimes.append(timeToFirstFrame(lantu, environment, "showing lantu::NavigationController"));
        minimalTimes.append(timeToFirstFrame(minimal, environment));
    }
    const qint64 lantuMs = median(lantuTimes);
    const qint64 minimalMs = median(minimalTimes);
    QTextStream out(stdout);
    out << "first frame, median of " << runs << " starts" << Qt::endl;
    out << "  lantu (home screen):   " << lantuMs << " ms" << Qt::endl;
    out << "  minimal Qt window:     " << minimalMs << " ms" << Qt::endl;
    if (lantuMs > 0 && minimalMs > 0)
        out << "  ratio:                 " << QString::number(double(lantuMs) / double(minimalMs), 'f', 2) << Qt::endl;
    return lantuMs > 0 && minimalMs > 0 ? 0 : 1;
}
