#pragma once

#include "platform/UrlOpener.h"

#include <QObject>
#include <QSet>
#include <QString>

namespace lantu {

// The desktop's own opener: xdg-open, run as a process of its own for each address, whose exit status tells
// whether the page opened; nothing waits for it. A program that does not start (no xdg-open) has opened
// nothing. xdg-open waits for some browsers until they close, so only a status within kAnswerWithinMs
// answers: a process still running by then counts as a browser showing the page, and its later status
// changes nothing. While an address is being handed over (its answer not given yet), another call for it starts
// nothing and is answered at once as opened: quick taps start one browser, and a failure is told once, by the
// first call's answer. The program makes one at start and installs it; processes still running when it goes are
// ended, which leaves the browsers they started open. Main thread only.
class DesktopUrlOpener final : public QObject, public UrlOpener
{
    Q_OBJECT
public:
    static constexpr qint64 kAnswerWithinMs = 10000;
    static inline const QString kProgram = QStringLiteral("xdg-open");

    DesktopUrlOpener() = default;
    ~DesktopUrlOpener() override;
    Q_DISABLE_COPY_MOVE(DesktopUrlOpener)

    void open(const QUrl& url, QObject* context, Answer answer) override;

private:
    // The addresses whose hand-over has not been answered yet.
    QSet<QString> m_handingOver;
};

} // namespace lantu
