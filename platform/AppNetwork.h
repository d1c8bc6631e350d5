#pragma once

class QNetworkAccessManager;

namespace lantu {

// The network access manager the whole app shares, made on first use. It is deleted as the application
// object begins to go, before the application's children: a manager torn down as one of those children can
// still have its network thread deliver an event into the half-destroyed application, which crashes at
// exit. Main thread only.
class AppNetwork final
{
public:
    static QNetworkAccessManager* manager();
};

} // namespace lantu
