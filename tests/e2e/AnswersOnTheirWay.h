#pragma once

#include <QPointer>
#include <QStringList>

class QNetworkAccessManager;

namespace lantu {

class LocalHttpService;

// The app's requests whose answers are on their way over the loopback network, which UserAtWindow waits for
// before it moves the clock: those running on the app's network manager, less those whose replies the local
// service holds or delays on purpose. A held or delayed reply stands for one running request of the same method,
// path and query (a service request's query carries the signature of its body), and only for a request of the
// app's manager: the service also holds for the web engine's pages, the map's tiles and the pictures, which have
// managers of their own, and a hold of theirs says nothing of the app's requests. Main thread only.
class AnswersOnTheirWay final
{
public:
    AnswersOnTheirWay(QNetworkAccessManager* manager, const LocalHttpService& service);

    // Each request awaited, named by its method and address, and by its command when the service client sent it.
    QStringList requests() const;

private:
    QPointer<QNetworkAccessManager> m_manager;
    const LocalHttpService& m_service;
};

} // namespace lantu
