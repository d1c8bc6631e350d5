#include "tools/localservice/ClockSerial.h"

#include "platform/AppPaths.h"
#include "platform/Scheduler.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>

namespace lantu {

namespace {

// 2020-01-01 00:00 UTC in milliseconds since 1970.
constexpr qint64 kEpochMs = 1'577'836'800'000;

} // namespace

ClockSerial::ClockSerial(const QString& kind)
    : m_kind(kind)
{
}

QString ClockSerial::stateFile()
{
    return AppPaths::root() + QStringLiteral("/LocalService/serials.ini");
}

qint64 ClockSerial::next()
{
    const QString file = stateFile();
    QDir().mkpath(QFileInfo(file).absolutePath());
    // Read at every number, so two services of one process (a test's) count on from each other too.
    QSettings kept(file, QSettings::IniFormat);
    const qint64 stored = kept.value(m_kind, 0).toLongLong();
    m_last = std::max({ m_last + 1, stored + 1, (Scheduler::instance()->now() - kEpochMs) / 1000 });
    kept.setValue(m_kind, m_last);
    return m_last;
}

} // namespace lantu
