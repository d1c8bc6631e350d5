#include "app/LoadingViewController.h"

#include "app/AppNotifications.h"
#include "foundation/CnHelper.h"
#include "foundation/CnLoginInfo.h"
#include "foundation/net/CnNetworkEngine.h"
#include "platform/NotificationCenter.h"

namespace lantu {

LoadingViewController::LoadingViewController(QObject* parent)
    : QObject(parent)
{
}

LoadingViewController::~LoadingViewController()
{
    CnNetworkEngine::sharedInstance()->clearDelegate(this);
}

void LoadingViewController::autoLogin()
{
    const QString uid = CnLoginInfo::instance()->uid();
    if (CnHelper::isEmpty(uid)) {
        NotificationCenter::defaultCenter()->postNotificationName(AppNotifications::kLogout, this);
        return;
    }
    CnNetworkEngine::sharedInstance()->verifyTokenDelegate(uid, this);
}

} // namespace lantu
