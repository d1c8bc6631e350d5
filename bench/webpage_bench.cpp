#include "bench/GuidesClosedUser.h"
#include "foundation/ui/WebEngineSandbox.h"
#include "tools/localservice/LocalHttpService.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTextStream>
#include <QTimer>

#include <algorithm>

using namespace lantu;

namespace {

constexpr int kPages = 2;
// How long after its start lantu's home screen is left to settle before the first tap, and how long each
// program waits after leaving a page before the next tap.
constexpr int kHomeSettleMs = 3000;
constexpr int kPageSettleMs = 1500;
constexpr int kRunBoundMs = 300000;
const QString kPagePath = QStringLiteral("/taxi/web/p/pdcgl.htm");

// Milliseconds from the tap to each page's text in one run of a program; empty when a page did not show.
QList<qint64> run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(kRunBoundMs, &loop, &QEventLoop::quit);
    // The service answers the program from this event loop.
    process.start(program, arguments);
    loop.exec();
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
    const QString output = QString::fromLocal8Bit(process.readAll());
    QList<qint64> times;
    static const QRegularExpression pageLine(
        QStringLiteral("^page (\\d+): (\\d+) ms$"), QRegularExpression::MultilineOption);
    for (auto match = pageLine.globalMatch(output); match.hasNext();)
        times.append(match.next().captured(2).toLongLong());
    if (times.size() != kPages || process.exitCode() != 0) {
        QTextStream(stderr) << program << " showed " << times.size() << " of " << kPages << " pages:\n"
                            << output << Qt::endl;
        return {};
    }
    return times;
}

// The median of a program's times and the middle half around it.
struct Spread
{
    qint64 low = -1;
    qint64 median = -1;
    qint64 high = -1;
};

Spread spreadOf(QList<qint64> values)
{
    std::sort(values.begin(), values.end());
    if (values.isEmpty())
        return {};
    const qsizetype quarter = (values.size() - 1) / 4;
    return { values[quarter], values[values.size() / 2], values[values.size() - 1 - quarter] };
}

QString ratio(qint64 value, qint64 base)
{
    return value > 0 && base > 0 ? QString::number(double(value) / double(base), 'f', 2) : QStringLiteral("-");
}

QString shown(const Spread& spread)
{
    return QStringLiteral("%1 ms (middle half %2-%3 ms)").arg(spread.median).arg(spread.low).arg(spread.high);
}

} // namespace

// A web page from the tap to its text: lantu's "打车攻略" from the home screen's left menu, the first and the
// second page of a run, beside a minimal Qt Widgets window that shows the same page of the same service in a
// new QWebEngineView at each tap; both programs started alternately, after one start of each to warm the
// caches, on the display and platform of this environment. Prints each program's median with the middle half
// of its runs and the ratios of the medians. The local test service runs in this program on a free port,
// the app's hosts pointing at it. Run by hand: build/bench/webpage_bench [runs], as the other benchmarks.
int main(int argc, char* argv[])
{
    // Both programs inherit the switch, so the minimal window's engine also starts for root, as lantu's does.
    WebEngineSandbox::disableForRoot();
    // The service draws its map tiles with fonts.
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 9;
    LocalHttpService service;
    const quint16 port = service.listen();
    if (port == 0)
        return 1;
    QTemporaryDir home;
    QProcessEnvironment environment = userWithGuidesClosed(home);
    const QString host = QStringLiteral("127.0.0.1");
    const QString portText = QString::number(port);
    for (const char* key : { "API", "REGEO", "MAPSEARCH" }) {
        environment.insert(QStringLiteral("LANTU_%1_HOST").arg(QLatin1String(key)), host);
        environment.insert(QStringLiteral("LANTU_%1_PORT").arg(QLatin1String(key)), portText);
    }
    environment.insert(QStringLiteral("LANTU_MAP_TILES"),
        QStringLiteral("http://%1:%2/tiles/{z}/{x}/{y}.png?scale={scale}").arg(host, portText));
    const QString page = QStringLiteral("http://%1:%2%3?idx=0&token=").arg(host, portText, kPagePath);
    const QString lantu = QStringLiteral(PROBE_PROGRAM);
    const QStringList lantuArguments { QString::number(kHomeSettleMs) };
    const QString minimal = QStringLiteral(MINIMAL_WEBPAGE_PROGRAM);
    const QStringList minimalArguments { page, QString::number(kPageSettleMs), QString::number(kPages) };

    run(lantu, lantuArguments, environment);
    run(minimal, minimalArguments, environment);
    QList<QList<qint64>> lantuTimes(kPages);
    QList<QList<qint64>> minimalTimes(kPages);
    const auto measure = [&](const QString& program, const QStringList& arguments, QList<QList<qint64>>& times) {
        const QList<qint64> measured = run(program, arguments, environment);
        for (qsizetype p = 0; p < measured.size(); ++p)
            times[p].append(measured[p]);
    };
    for (int i = 0; i < runs; ++i) {
        measure(lantu, lantuArguments, lantuTimes);
        measure(minimal, minimalArguments, minimalTimes);
    }

    QTextStream out(stdout);
    out << "tap to the page's text on " << QGuiApplication::platformName() << ", medians of " << runs << " runs"
        << Qt::endl;
    bool measured = true;
    for (int p = 0; p < kPages; ++p) {
        const Spread minimalSpread = spreadOf(minimalTimes[p]);
        const Spread lantuSpread = spreadOf(lantuTimes[p]);
        measured = measured && minimalTimes[p].size() == runs && lantuTimes[p].size() == runs;
        out << (p == 0 ? "first page of a run" : "second page of a run") << Qt::endl;
        out << "  minimal QWebEngineView window: " << shown(minimalSpread) << Qt::endl;
        out << QStringLiteral("  lantu, 打车攻略:                ") << shown(lantuSpread) << ", ratio "
            << ratio(lantuSpread.median, minimalSpread.median) << Qt::endl;
    }
    return measured ? 0 : 1;
}
