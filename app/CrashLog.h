#pragma once

#include "app/CrashSaveDelegate.h"
#include "foundation/net/CnNetworkEngineDelegate.h"

#include <QString>
#include <QVariantMap>

#include <optional>

namespace lantu {

class CnAPIRequest;

// The crash record kept for the next start: "crashLog.plist" in the documents folder, written when the
// process dies of an uncaught exception (a newer record replaces an older one), uploaded at the next start
// (ServiceCommand::UploadCrashLog) and deleted once the service has accepted it; a record that cannot be
// read or has no call stack is neither sent nor deleted. The path is fixed when the object is made, so
// writing needs nothing of the main thread. Owned by the application object.
class CrashLog final : public CrashSaveDelegate
{
public:
    static inline const QString kFileName = QStringLiteral("crashLog.plist");
    // How a missing name or reason is written into the upload's message.
    static inline const QString kMissingText = QStringLiteral("(null)");

    explicit CrashLog(const QString& path = defaultPath());
    Q_DISABLE_COPY_MOVE(CrashLog)

    static QString defaultPath();
    QString path() const { return m_path; }

    // Any thread: writes the record as an XML property list, atomically. A write error is ignored, as
    // the process is ending anyway.
    void onCrash(const QVariantMap& record) override;
    // The upload's parameters for the stored record, or nothing when there is no record to send.
    std::optional<QVariantMap> uploadParameters() const;
    // Sends the stored record with the asker as receiver; nothing is sent (and null returned) without one.
    CnAPIRequest* sendCrashLog(EngineAsker asker) const;
    // The service accepted the record: the file goes.
    void uploadAccepted() const;

private:
    QString m_path;
};

} // namespace lantu
