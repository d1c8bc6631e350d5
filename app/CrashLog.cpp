/*
 * Writes the crash record handed over by CrashController to a property-list file, and at the next
 * start turns that file into the crash-log upload's parameters. Sending and deleting are separate
 * steps: sendCrashLog() builds and sends the parameters, and uploadAccepted() is what removes the
 * file once the service has said yes.
 */
#include "app/CrashLog.h"

#include "app/CrashController.h"
#include "app/Logging.h"
#include "foundation/CnHelper.h"
#include "foundation/CnLoginInfo.h"
#include "foundation/net/CnNetworkEngine.h"
#include "platform/DeviceInfo.h"
#include "platform/PropertyList.h"

#include <QFile>

namespace lantu {

namespace {

QString textOrMissing(const QVariantMap& record, const QString& key)
{
    const QVariant value = record.value(key);
    // An absent key is written as "(null)", so the message always has both fields.
    return value.isValid() ? value.toString() : CrashLog::kMissingText;
}

QVariantMap logEntry(const QVariantMap& record, const QVariantList& callstack)
{
    QString stack;
    // Each stack line ends with CR LF, the last one too: lines "a" and "b" give "a\r\nb\r\n".
    for (const QVariant& line : callstack)
        stack += line.toString() + QStringLiteral("\r\n");
    const QString message = QStringLiteral("ExceptionName:%1, ExceptionReason:%2")
                                .arg(textOrMissing(record, CrashController::kExceptionName),
                                    textOrMissing(record, CrashController::kExceptionReason));
    return { { QStringLiteral("type"), 1 }, { QStringLiteral("msg"), message }, { QStringLiteral("stack"), stack } };
}

// The passenger's account and the machine, each only when known.
QVariantMap senderParameters()
{
    CnLoginInfo* account = CnLoginInfo::instance();
    const DeviceInfo* device = DeviceInfo::instance();
    QVariantMap params;
    // The account number and the mobile number go in only when present and not null by
    // CnHelper::isNull.
    if (!CnHelper::isNull(account->idx()))
        params.insert(QStringLiteral("idx"), account->idx());
    const std::optional<QVariantMap>& person = account->personInfo();
    const QString mobileKey = QStringLiteral("mob");
    if (person && person->contains(mobileKey) && !CnHelper::isNull(person->value(mobileKey)))
        params.insert(mobileKey, person->value(mobileKey));
    // "os" and "cmid" are fixed values; the other machine fields come from DeviceInfo.
    params.insert(QStringLiteral("os"), QStringLiteral("IOS"));
    params.insert(QStringLiteral("osver"), device->systemVersion());
    params.insert(QStringLiteral("hw"), device->model());
    params.insert(QStringLiteral("cliver"), device->bundleVersion());
    params.insert(QStringLiteral("cmid"), QStringLiteral("0"));
    return params;
}

} // namespace

CrashLog::CrashLog(const QString& path)
    : m_path(path)
{
}

QString CrashLog::defaultPath()
{
    return CnHelper::documentPath() + QLatin1Char('/') + kFileName;
}

void CrashLog::onCrash(const QVariantMap& record)
{
    // An empty record writes nothing and leaves any earlier file in place.
    if (record.isEmpty())
        return;
    PropertyList::writeFile(m_path, record);
}

std::optional<QVariantMap> CrashLog::uploadParameters() const
{
    // No file means no crash to report, and nothing is logged.
    if (!QFile::exists(m_path))
        return std::nullopt;
    QString error;
    const std::optional<QVariantMap> record = PropertyList::readDictionaryFile(m_path, &error);
    // An unreadable file gives an invalid QVariant, which fails the list check below and logs the
    // parser's error; a readable file without a list under "Callstack" logs "no call stack".
    const QVariant callstack = record ? record->value(CrashController::kCallstack) : QVariant();
    if (callstack.typeId() != QMetaType::QVariantList) {
        qCWarning(lcCrash).noquote() << "the crash record cannot be sent:"
                                     << (record ? QStringLiteral("no call stack") : error);
        return std::nullopt;
    }
    QVariantMap params = senderParameters();
    // "logs" is a list holding exactly one entry.
    params.insert(QStringLiteral("logs"), QVariantList { logEntry(*record, callstack.toList()) });
    return params;
}

CnAPIRequest* CrashLog::sendCrashLog(EngineAsker asker) const
{
    const std::optional<QVariantMap> params = uploadParameters();
    // Without parameters no request is made and null is returned.
    return params ? CnNetworkEngine::sharedInstance()->uploadCrashLogDelegate(*params, asker) : nullptr;
}

void CrashLog::uploadAccepted() const
{
    // Only the file is removed; the record in memory and the path stay as they were.
    if (QFile::exists(m_path))
        QFile::remove(m_path);
}

} // namespace lantu
