#pragma once

#include "foundation/AdvManager.h"
#include "foundation/net/QVSockCenter.h"
#include "platform/Analytics.h"
#include "platform/AppSettings.h"
#include "platform/IdleTimer.h"
#include "platform/LocalNotifications.h"
#include "platform/MessengerClient.h"
#include "platform/RemoteNotifications.h"
#include "platform/ShareKit.h"
#include "platform/SystemSound.h"
#include "platform/Vibration.h"
#include "platform/views/Application.h"
#include "tests/support/LocalServiceFixture.h"
#include "tools/localservice/LocalPushServer.h"

namespace lantu {

// What a test needs before it launches a real AppDelegate: the local test service, a push server of the
// app's own, every outside kit on its stand-in and the application object. Tests derive their fixture from
// it and own the delegate, which goes before these do; everything goes back when it is destroyed.
struct AppStandIns
{
    LocalServiceFixture service;
    LocalPushServer pushServer;
    QVSockCenter socket;
    IdleTimer idle;
    LocalNotifications notifications;
    SystemSound sound;
    RemoteNotifications remote;
    ShareKit share;
    MessengerClient messenger;
    Analytics analytics;
    AdvManager adverts;
    Vibration vibration;
    Application application;

    AppStandIns()
    {
        pushServer.listen(0);
        AppSettings::setOverride(QStringLiteral("push/port"), QString::number(pushServer.port()));
        QVSockCenter::setSharedInstance(&socket);
        IdleTimer::setInstance(&idle);
        LocalNotifications::setInstance(&notifications);
        SystemSound::setInstance(&sound);
        RemoteNotifications::setInstance(&remote);
        ShareKit::setInstance(&share);
        MessengerClient::setInstance(&messenger);
        Analytics::setInstance(&analytics);
        AdvManager::setSharedInstance(&adverts);
        Vibration::setInstance(&vibration);
        Application::setSharedApplication(&application);
    }
    ~AppStandIns()
    {
        Application::setSharedApplication(nullptr);
        Vibration::setInstance(nullptr);
        AdvManager::setSharedInstance(nullptr);
        Analytics::setInstance(nullptr);
        MessengerClient::setInstance(nullptr);
        ShareKit::setInstance(nullptr);
        RemoteNotifications::setInstance(nullptr);
        SystemSound::setInstance(nullptr);
        LocalNotifications::setInstance(nullptr);
        IdleTimer::setInstance(nullptr);
        QVSockCenter::setSharedInstance(nullptr);
    }
    Q_DISABLE_COPY_MOVE(AppStandIns)
};

} // namespace lantu
