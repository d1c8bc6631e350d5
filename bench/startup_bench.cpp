#include "bench/GuidesClosedUser.h"
#include "bench/ResidentMemory.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

using namespace lantu;

namespace {

constexpr int kStartTimeoutMs = 30000;
// How long a program runs before its memory is read: lantu's home screen has settled by then.
constexpr int kSettleMs = 8000;
const QByteArray kHomeScreen = "showing lantu::NavigationController";

// The programs of one build: lantu and the probe that opens a 5,000-message conversation in lantu's program.
struct Build
{
    QString name;
    QString lantu;
    QString probe;
};

// Milliseconds from starting a program to its line about the first frame, -1 when none came or the line
// does not name the screen expected; the resident memory (kB) after settling, -1 when not asked for.
struct Start
{
    qint64 firstFrameMs = -1;
    qint64 residentKb = -1;
};

QByteArray lineWith(const QByteArray& output, const QByteArray& text)
{
    const qsizetype at = output.indexOf(text);
    if (at < 0)
        return {};
    const qsizetype end = output.indexOf('\n', at);
    return output.mid(at, end < 0 ? -1 : end - at);
}

Start start(const QString& program, const QProcessEnvironment& environment, const QByteArray& screen, bool settle)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    QByteArray output;
    Start result;
    while (result.firstFrameMs < 0 && clock.elapsed() < kStartTimeoutMs && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(100);
        output += process.readAll();
        if (output.contains("first frame"))
            result.firstFrameMs = clock.elapsed();
    }
    output += process.readAll();
    if (!lineWith(output, "first frame").contains(screen))
        result.firstFrameMs = -1;
    if (result.firstFrameMs >= 0 && settle) {
        const qint64 until = result.firstFrameMs + kSettleMs;
        while (clock.elapsed() < until && process.state() != QProcess::NotRunning)
            process.waitForFinished(int(until - clock.elapsed()));
        result.residentKb = lantu::residentKb(QStringLiteral("/proc/%1/status").arg(process.processId()));
    }
    process.kill();
    process.waitForFinished(5000);
    if (result.firstFrameMs < 0)
        QTextStream(stderr) << program << " showed no frame of " << screen << ":\n" << output << Qt::endl;
    return result;
}

// The probe's two readings (kB): on the home screen after settling, and after the conversation opened and
// settled; -1 where one is missing.
QPair<qint64, qint64> probe(const QString& program, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, { QString::number(kSettleMs) });
    process.waitForFinished(kStartTimeoutMs + 3 * kSettleMs);
    const QByteArray output = process.readAll();
    const auto reading = [&](const QByteArray& what) {
        const QByteArray line = lineWith(output, what + " resident ");
        return line.isEmpty() ? -1 : line.mid(what.size() + 10).split(' ').value(0).toLongLong();
    };
    const QPair<qint64, qint64> readings(reading("home"), reading("conversation"));
    if (readings.second < 0)
        QTextStream(stderr) << program << " gave no reading:\n" << output << Qt::endl;
    return readings;
}

qint64 median(QList<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values[values.size() / 2];
}

QString megabytes(qint64 kb)
{
    return kb < 0 ? QStringLiteral("-1") : QString::number(double(kb) / 1024.0, 'f', 1) + QStringLiteral(" MB");
}

QString ratio(qint64 value, qint64 base)
{
    return value > 0 && base > 0 ? QString::number(double(value) / double(base), 'f', 2) : QStringLiteral("-");
}

} // namespace

// Start-up: from starting lantu to the first frame of its home screen, beside a minimal Qt Widgets window
// started the same way (same environment, same display), alternating, after one start of each to warm the
// caches; prints both medians and their ratio. Then the resident memory (VmRSS) of one start of each after
// 8 seconds, and of lantu's program 8 seconds after it opened a 5,000-message conversation over its home
// screen (the probe). Another build's folder as the second argument (as a copy of build/lantu and
// build/bench/startup_probe from an earlier commit) measures its lantu alike, start for start beside this
// one. Run by hand: build/bench/startup_bench [runs] [other build folder], in a D-Bus session with the
// keyring unlocked as a desktop user has (as the tests run); without a session bus each of lantu's keychain
// reads at start first fails to launch one, some 0.4 s in all.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 7;
    QList<Build> builds { { QStringLiteral("lantu"), QStringLiteral(LANTU_PROGRAM), QStringLiteral(PROBE_PROGRAM) } };
    if (argc > 2) {
        const QDir other(QString::fromLocal8Bit(argv[2]));
        builds.append({ QStringLiteral("lantu of ") + other.absolutePath(), other.filePath(QStringLiteral("lantu")),
            other.filePath(QStringLiteral("startup_probe")) });
    }
    QTemporaryDir home;
    const QProcessEnvironment environment = userWithGuidesClosed(home);
    const QString minimal = QStringLiteral(MINIMAL_WINDOW_PROGRAM);

    for (const Build& build : builds)
        start(build.lantu, environment, kHomeScreen, false);
    start(minimal, environment, "first frame", false);
    QList<QList<qint64>> lantuTimes(builds.size());
    QList<qint64> minimalTimes;
    for (int i = 0; i < runs; ++i) {
        for (qsizetype b = 0; b < builds.size(); ++b)
            lantuTimes[b].append(start(builds[b].lantu, environment, kHomeScreen, false).firstFrameMs);
        minimalTimes.append(start(minimal, environment, "first frame", false).firstFrameMs);
    }
    const qint64 minimalMs = median(minimalTimes);
    QTextStream out(stdout);
    out << "first frame, median of " << runs << " starts" << Qt::endl;
    out << "  minimal Qt window:     " << minimalMs << " ms" << Qt::endl;
    bool measured = minimalMs > 0;
    for (qsizetype b = 0; b < builds.size(); ++b) {
        const qint64 lantuMs = median(lantuTimes[b]);
        measured = measured && lantuMs > 0;
        out << "  " << builds[b].name << " (home screen): " << lantuMs << " ms, ratio " << ratio(lantuMs, minimalMs)
            << Qt::endl;
    }

    const qint64 minimalKb = start(minimal, environment, "first frame", true).residentKb;
    out << "resident memory (VmRSS) " << kSettleMs / 1000 << " s after the first frame" << Qt::endl;
    out << "  minimal Qt window:     " << megabytes(minimalKb) << Qt::endl;
    for (const Build& build : builds) {
        const qint64 homeKb = start(build.lantu, environment, kHomeScreen, true).residentKb;
        const QPair<qint64, qint64> probed = probe(build.probe, environment);
        measured = measured && homeKb > 0 && probed.second > 0;
        out << "  " << build.name << Qt::endl;
        out << "    home screen:                      " << megabytes(homeKb) << ", ratio " << ratio(homeKb, minimalKb)
            << Qt::endl;
        out << "    probe, home screen:               " << megabytes(probed.first) << Qt::endl;
        out << "    probe, 5,000-message conversation: " << megabytes(probed.second) << ", ratio "
            << ratio(probed.second, minimalKb) << Qt::endl;
    }
    return measured ? 0 : 1;
}
