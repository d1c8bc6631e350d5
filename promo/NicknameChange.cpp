/*
 * Sends one nickname change and settles it when the service answers. setUserNickName parks the
 * name as the account's tmpName and sends it with a new NicknameChange as the delegate. Either
 * callback schedules the object's deletion and clears tmpName. On success the name is written into
 * the stored person info if the same uid is still signed in.
 */
#include "promo/NicknameChange.h"

#include "app/AppNotifications.h"
#include "foundation/CnLoginInfo.h"
#include "foundation/net/CnNetworkEngine.h"
#include "foundation/net/ServiceError.h"
#include "foundation/ui/CnToastView.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/views/Window.h"

namespace lantu {

NicknameChange::NicknameChange(const QString& name, QObject* parent)
    : QObject(parent)
    , m_name(name)
    , m_uid(CnLoginInfo::instance()->uid())
{
}

NicknameChange* NicknameChange::setUserNickName(const QString& name)
{
    CnNetworkEngine* engine = CnNetworkEngine::sharedInstance();
    // Parenting to the engine keeps the object alive after the screen that asked is gone.
    auto* change = new NicknameChange(name, engine);
    CnLoginInfo::instance()->setTmpName(name);
    engine->setNameDelegate(name, change);
    return change;
}

void NicknameChange::cnNetworkEngineDataReceivedTag(CnNetworkEngine* engine, const QVariantMap& data, CnAPIRequest* tag)
{
    Q_UNUSED(engine)
    Q_UNUSED(data)
    Q_UNUSED(tag)
    deleteLater();
    CnLoginInfo* account = CnLoginInfo::instance();
    account->setTmpName(QString());
    // The passenger who asked has signed out meanwhile: the name is not the account's now.
    if (account->uid() != m_uid)
        return;
    // Missing person info starts as an empty map, so the saved info then holds only the name.
    QVariantMap person = account->personInfo().value_or(QVariantMap());
    person.insert(QStringLiteral("name"), m_name);
    account->setPersonInfo(person);
    account->save();
    NotificationCenter::defaultCenter()->postNotificationName(AppNotifications::kNameSet, this);
    CnToastView::showToastText(Window::keyWindow(), Localization::text("修改昵称成功"));
}

void NicknameChange::cnNetworkEngineErrorTag(CnNetworkEngine* engine, const Error& error, CnAPIRequest* tag)
{
    Q_UNUSED(engine)
    Q_UNUSED(tag)
    deleteLater();
    CnLoginInfo::instance()->setTmpName(QString());
    switch (ServiceError::kind(error)) {
    case ServiceError::Kind::NetworkTrouble:
        // Network trouble only drops the waiting name, with no message.
        return;
    case ServiceError::Kind::RejectedSession:
        NotificationCenter::defaultCenter()->postNotificationName(AppNotifications::kInvalidToken, this);
        return;
    default:
        CnToastView::showToastText(Window::keyWindow(), Localization::text("修改昵称失败"));
        return;
    }
}

} // namespace lantu
