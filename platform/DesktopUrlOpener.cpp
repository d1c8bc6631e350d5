/*
 * Opens a URL by starting kProgram, with the fully encoded address as its only argument, as a
 * child QProcess of the opener. The answer comes from the first of three events: the process
 * finishing, its failing to start, or the kAnswerWithinMs timer. once() turns the later ones into
 * no-ops. Addresses being handed over sit in m_handingOver, so a repeat is answered true at once
 * without starting another process. The address leaves the set when the first answer comes.
 */
#include "platform/DesktopUrlOpener.h"

#include "platform/Logging.h"
#include "platform/Scheduler.h"

#include <QPointer>
#include <QProcess>

#include <memory>
#include <utility>

namespace lantu {

namespace {

// The first of the process's end, its failure to start and the time bound answers; the others find it gone.
UrlOpener::Answer once(UrlOpener::Answer answer)
{
    auto pending = std::make_shared<UrlOpener::Answer>(std::move(answer));
    return [pending](bool opened) {
        // std::exchange empties the shared answer as it takes it, so only the first caller finds
        // one to run.
        if (const UrlOpener::Answer first = std::exchange(*pending, nullptr))
            first(opened);
    };
}

} // namespace

DesktopUrlOpener::~DesktopUrlOpener()
{
    // Each process is disconnected first so that its finished signal, raised by the kill, reaches
    // no handler of the opener being destroyed. Waiting keeps the child from running on past it.
    for (QProcess* process : findChildren<QProcess*>(Qt::FindDirectChildrenOnly)) {
        disconnect(process, nullptr, this, nullptr);
        process->kill();
        process->waitForFinished();
    }
}

// The address may carry the passenger's session in its query: the log names its host alone.
void DesktopUrlOpener::open(const QUrl& url, QObject* context, Answer answer)
{
    const QString address = url.toString(QUrl::FullyEncoded);
    if (m_handingOver.contains(address)) {
        qCInfo(lcApplication).noquote() << "a page at" << url.host() << "is already being handed to" << kProgram;
        answer(true);
        return;
    }
    m_handingOver.insert(address);
    const Answer tell
        = once([this, address, asker = QPointer<QObject>(context), answer = std::move(answer)](bool opened) {
              m_handingOver.remove(address);
              // Once the asker's context is gone its answer is dropped, but the address has
              // already left the set.
              if (asker)
                  answer(opened);
          });
    auto* process = new QProcess(this);
    process->setProgram(kProgram);
    process->setArguments({ address });
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    connect(
        process, &QProcess::finished, this, [process, tell, host = url.host()](int code, QProcess::ExitStatus status) {
            // Only a normal exit with code 0 counts as opened.
            const bool opened = status == QProcess::NormalExit && code == 0;
            if (status == QProcess::CrashExit)
                qCWarning(lcApplication).noquote() << kProgram << "was killed opening a page at" << host;
            else if (!opened)
                qCWarning(lcApplication).noquote() << kProgram << "ended with status" << code << "for" << host;
            tell(opened);
            process->deleteLater();
        });
    connect(process, &QProcess::errorOccurred, this, [process, tell](QProcess::ProcessError error) {
        // Only a failed start answers here; any other error is left to the finished handler and
        // the timer.
        if (error != QProcess::FailedToStart)
            return;
        qCWarning(lcApplication).noquote() << kProgram << "did not start:" << process->errorString();
        tell(false);
        process->deleteLater();
    });
    // The timer is tied to the process as its context. Hearing nothing from the process within
    // kAnswerWithinMs counts as opened.
    Scheduler::instance()->singleShot(kAnswerWithinMs, process, [tell] { tell(true); });
    process->start();
}

} // namespace lantu
