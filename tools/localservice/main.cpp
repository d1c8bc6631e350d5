#include "LocalPushServer.h"

#include <AppSettings.h>
#include <QVSockCenter.h>

#include <QCoreApplication>
#include <QTextStream>

// The local test service on 127.0.0.1, for running the app on one machine without the real service.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    LocalPushServer push;
    const int pushPort = AppSettings::intValue(QStringLiteral("push/port"), QVSockCenter::kDefaultPushPort);
    if (pushPort < 0 || pushPort > 0xffff || !push.listen(static_cast<quint16>(pushPort))) {
        err << "cannot listen for the push channel on 127.0.0.1:" << pushPort << Qt::endl;
        return 1;
    }
    out << "push channel on 127.0.0.1:" << push.port() << Qt::endl;
    return app.exec();
}
