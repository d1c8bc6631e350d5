/*
 * Sends one category's log messages into a list while the object lives, and passes every other
 * message to the handler that was installed before. A file-level pointer routes the free handler
 * function to the live instance.
 */
#include "tests/support/LogLines.h"

namespace lantu {

namespace {

LogLines* s_current = nullptr;

} // namespace

LogLines::LogLines(const char* category)
    : m_category(category)
{
    // Only one instance may be live at a time, because there is a single routing pointer.
    Q_ASSERT(!s_current);
    s_current = this;
    m_previous = qInstallMessageHandler(record);
}

LogLines::~LogLines()
{
    qInstallMessageHandler(m_previous);
    s_current = nullptr;
}

void LogLines::record(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // The category name is compared by content, and a null category always goes to the previous
    // handler.
    if (s_current && context.category && s_current->m_category == context.category)
        s_current->m_lines.append(message);
    else if (s_current && s_current->m_previous)
        s_current->m_previous(type, context, message);
}

} // namespace lantu
