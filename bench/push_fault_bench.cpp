// The push session's fault sequences (tests/app/PushFaultRun) for many seeds: prints each seed that did not
// hold with what failed, and at the end how many held. Arguments: the number of seeds (1000) and the first
// seed (1).

#include "tests/app/PushFaultRun.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTextStream>

using namespace lantu;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("lantu.*=false"));
    const QStringList arguments = app.arguments();
    const int count = arguments.size() > 1 ? arguments.at(1).toInt() : 1000;
    const quint32 first = arguments.size() > 2 ? arguments.at(2).toUInt() : 1;
    QTextStream out(stdout);
    QElapsedTimer elapsed;
    elapsed.start();
    int held = 0;
    qint64 events = 0;
    qint64 faults = 0;
    for (quint32 seed = first; seed < first + quint32(count); ++seed) {
        const PushFaultOutcome outcome = runPushFaultSequence(seed);
        events += outcome.events;
        faults += outcome.faults;
        if (outcome.held)
            ++held;
        else
            out << "seed " << seed << ": " << outcome.failures.join(QStringLiteral("; ")) << Qt::endl;
    }
    out << "held " << held << " of " << count << " seeds (" << events << " events, " << faults << " faults, "
        << elapsed.elapsed() / 1000 << " s)" << Qt::endl;
    return held == count ? 0 : 1;
}
