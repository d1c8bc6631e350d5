// The new-message banner, the message sound and the crash record.

#include "app/AppDelegate.h"

#include "app/MessageRinger.h"
#include "app/StatusBarWindow.h"

namespace lantu {

void AppDelegate::showStatusBarNoticeCount(const QString& notice, quint32 count)
{
    if (m_customWindow)
        m_customWindow->showNoticeMsgCount(notice, count);
}

void AppDelegate::enableStatusBar(bool enabled)
{
    if (m_customWindow)
        m_customWindow->enableWindow(enabled);
}

void AppDelegate::clearStatusBar()
{
    if (m_customWindow)
        m_customWindow->clearNotice();
}

void AppDelegate::ringForMessageIn()
{
    m_messageRinger->ringForMessageIn();
}

// On the crashing thread: the record file's path was fixed at start.
void AppDelegate::onCrash(const QVariantMap& record)
{
    m_crashLog.onCrash(record);
}

void AppDelegate::sendCrashLog()
{
    m_crashLog.sendCrashLog(this);
}

} // namespace lantu
