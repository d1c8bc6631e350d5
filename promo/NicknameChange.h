#pragma once

#include "foundation/net/CnNetworkEngineDelegate.h"

#include <QObject>
#include <QString>

namespace lantu {

// One change of the signed-in passenger's nickname (command 20002), made by the account screen and
// outliving it: the name waits as the account's tmpName until the service answers. Confirmed, it becomes
// the passenger's "name", is saved and announced (VaRidoNameSet, "修改昵称成功" in the window). Every
// failure drops the waiting name, so no screen shows a name the service never took; a refused one says
// "修改昵称失败", a refused session signs the passenger out. Owned by the service client and deleted after
// its answer; main thread.
class NicknameChange final : public QObject, public CnNetworkEngineDelegate
{
    Q_OBJECT
public:
    // Sends the name for the signed-in passenger.
    static NicknameChange* setUserNickName(const QString& name);

    void cnNetworkEngineDataReceivedTag(CnNetworkEngine* engine, const QVariantMap& data, CnAPIRequest* tag) override;
    void cnNetworkEngineErrorTag(CnNetworkEngine* engine, const Error& error, CnAPIRequest* tag) override;

private:
    NicknameChange(const QString& name, QObject* parent);

    QString m_name;
    QString m_uid;
};

} // namespace lantu
