#pragma once

#include <QByteArray>
#include <QStringList>
#include <QtGlobal>

namespace lantu {

// The messages written to one logging category while it lives, kept instead of printed, so a test can say
// what was logged and what was not; messages of other categories go on to the handler before it. One at a
// time; main thread only.
class LogLines final
{
public:
    explicit LogLines(const char* category);
    ~LogLines();
    Q_DISABLE_COPY_MOVE(LogLines)

    const QStringList& lines() const { return m_lines; }

private:
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& message);

    QByteArray m_category;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

} // namespace lantu
