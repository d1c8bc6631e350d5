#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

namespace lantu {

class Application;

// What the application object tells the app: the end of launching, the life-cycle changes, the device
// token of pushed notifications (a registration that does not answer is not reported), URLs handed to the
// app and web pages it could not open. Every operation is optional; all of them run on the main thread.
class ApplicationDelegate
{
public:
    virtual ~ApplicationDelegate() = default;

    virtual bool applicationDidFinishLaunchingWithOptions(Application* application, const QVariantMap& options)
    {
        Q_UNUSED(application)
        Q_UNUSED(options)
        return true;
    }
    virtual void applicationWillResignActive(Application* application) { Q_UNUSED(application) }
    virtual void applicationDidEnterBackground(Application* application) { Q_UNUSED(application) }
    virtual void applicationWillEnterForeground(Application* application) { Q_UNUSED(application) }
    virtual void applicationDidBecomeActive(Application* application) { Q_UNUSED(application) }
    virtual void applicationWillTerminate(Application* application) { Q_UNUSED(application) }
    virtual void applicationDidRegisterForRemoteNotificationsWithDeviceToken(
        Application* application, const QByteArray& deviceToken)
    {
        Q_UNUSED(application)
        Q_UNUSED(deviceToken)
    }
    // A URL the app was started with, that a later start handed over, or by which a stand-in inside the
    // app returns. The desktop cannot tell which program asked for the first two, so their source
    // application is empty; a stand-in's return names the application it stands in for.
    virtual bool applicationOpenURLSourceApplicationAnnotation(
        Application* application, const QUrl& url, const QString& sourceApplication, const QVariant& annotation)
    {
        Q_UNUSED(application)
        Q_UNUSED(url)
        Q_UNUSED(sourceApplication)
        Q_UNUSED(annotation)
        return false;
    }

    // A web address that the app asked the desktop to open and that did not open: it names no page, or
    // nothing on the desktop took it (no browser). The passenger should hear of it.
    virtual void applicationDidFailToOpenURL(Application* application, const QUrl& url)
    {
        Q_UNUSED(application)
        Q_UNUSED(url)
    }

protected:
    ApplicationDelegate() = default;
};

} // namespace lantu
