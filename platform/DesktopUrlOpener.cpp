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
UrlOpener::Answer once(QObject* context, UrlOpener::Answer answer)
{
    auto pending = std::make_shared<UrlOpener::Answer>(std::move(answer));
    return [pending, asker = QPointer<QObject>(context)](bool opened) {
        const UrlOpener::Answer first = std::exchange(*pending, nullptr);
        if (first && asker)
            first(opened);
    };
}

} // namespace

DesktopUrlOpener::~DesktopUrlOpener()
{
    for (QProcess* process : findChildren<QProcess*>(Qt::FindDirectChildrenOnly)) {
        disconnect(process, nullptr, this, nullptr);
        process->kill();
        process->waitForFinished();
    }
}

// The address may carry the passenger's session in its query: the log names its host alone.
void DesktopUrlOpener::open(const QUrl& url, QObject* context, Answer answer)
{
    const Answer tell = once(context, std::move(answer));
    auto* process = new QProcess(this);
    process->setProgram(kProgram);
    process->setArguments({ url.toString(QUrl::FullyEncoded) });
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    connect(
        process, &QProcess::finished, this, [process, tell, host = url.host()](int code, QProcess::ExitStatus status) {
            const bool opened = status == QProcess::NormalExit && code == 0;
            if (status == QProcess::CrashExit)
                qCWarning(lcApplication).noquote() << kProgram << "was killed opening a page at" << host;
            else if (!opened)
                qCWarning(lcApplication).noquote() << kProgram << "ended with status" << code << "for" << host;
            tell(opened);
            process->deleteLater();
        });
    connect(process, &QProcess::errorOccurred, this, [process, tell](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        qCWarning(lcApplication).noquote() << kProgram << "did not start:" << process->errorString();
        tell(false);
        process->deleteLater();
    });
    Scheduler::instance()->singleShot(kAnswerWithinMs, process, [tell] { tell(true); });
    process->start();
}

} // namespace lantu
