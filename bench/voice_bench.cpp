// The voice conversions beside sox, which wraps the same codec library: a 600-second tone sweep recorded
// as the recorder writes it (CAF), converted to AMR, and that AMR converted to WAV. Each side reads its
// input file, converts and writes its output file (ours writes the AMR file as the app does, atomically).
// The two sides take turns, so a busy machine slows both alike, and each side's best of five runs counts.
// Prints each direction's ratio (our time / sox's time) at the end.

#include "platform/audio/CafWriter.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ToneSweep.h"
#include "trip/AmrFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>

using namespace lantu;

namespace {

constexpr int kSeconds = 600;
constexpr int kRuns = 5;

struct Best
{
    double ours = 1e9;
    double sox = 1e9;
};

// Seconds of one run, or a negative number when it failed.
double timed(const std::function<bool()>& run)
{
    QElapsedTimer timer;
    timer.start();
    return run() ? double(timer.nsecsElapsed()) / 1e9 : -1.0;
}

// Each side's best of kRuns runs, taken in turns; nothing when a run failed.
std::optional<Best> best(const std::function<bool()>& ours, const std::function<bool()>& sox)
{
    Best result;
    for (int i = 0; i < kRuns; ++i) {
        const double ourTime = timed(ours);
        const double soxTime = timed(sox);
        if (ourTime < 0 || soxTime < 0)
            return std::nullopt;
        result.ours = std::min(result.ours, ourTime);
        result.sox = std::min(result.sox, soxTime);
    }
    return result;
}

bool runSox(const QString& sox, const QStringList& arguments)
{
    QProcess process;
    process.start(sox, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool encodeOurs(const QString& in, const QString& out)
{
    const std::optional<QByteArray> amr = encodeCafToAmr(FileBytes::read(in), 1, 16);
    return amr && writeAmrFile(out, *amr);
}

bool decodeOurs(const QString& in, const QString& out)
{
    const std::optional<QByteArray> wave = decodeAmrToWave(FileBytes::read(in));
    return wave && FileBytes::write(out, *wave);
}

void report(const char* direction, const Best& best)
{
    std::printf(
        "%-10s ours %7.3f s   sox %7.3f s   ours/sox %.2f\n", direction, best.ours, best.sox, best.ours / best.sox);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString sox = QStandardPaths::findExecutable("sox");
    QTemporaryDir dir;
    if (sox.isEmpty() || !dir.isValid()) {
        std::fprintf(stderr, "voice_bench needs sox (scripts/deps.sh installs it) and a temporary folder\n");
        return 1;
    }
    const auto path = [&](const char* name) { return dir.filePath(QLatin1String(name)); };

    CafWriter recording(path("sweep.caf"));
    if (!recording.open(PcmFormat {}) || !recording.append(toneSweep(qint64(kSeconds) * 8000, 200.0, 3600.0, 0.6))
        || !recording.finish()) {
        std::fprintf(stderr, "the recording could not be written\n");
        return 1;
    }
    std::printf("%d s of tone sweep, best of %d runs\n", kSeconds, kRuns);

    const std::optional<Best> encode = best([&] { return encodeOurs(path("sweep.caf"), path("ours.amr")); },
        [&] {
            return runSox(sox, { path("sweep.caf"), "-t", "amr-nb", "-C", "7", path("sox.amr") });
        });
    const std::optional<Best> decode = best([&] { return decodeOurs(path("ours.amr"), path("ours.wav")); },
        [&] {
            return runSox(sox, { path("ours.amr"), "-b", "16", path("sox.wav") });
        });
    if (!encode || !decode) {
        std::fprintf(stderr, "a conversion failed\n");
        return 1;
    }
    report("CAF->AMR", *encode);
    report("AMR->WAV", *decode);
    std::printf(
        "AMR files %s\n", FileBytes::read(path("ours.amr")) == FileBytes::read(path("sox.amr")) ? "equal" : "differ");
    return 0;
}
