#pragma once

#include "foundation/net/CnNetworkEngine.h"
#include "tests/support/TestEnvironment.h"
#include "tools/localservice/LocalHttpService.h"

namespace lantu {

// A test's own service: the test stand-ins of TestEnvironment, the local test service on a free loopback
// port with the client's settings pointing at it, and a fresh CnNetworkEngine installed as the shared one.
// Everything goes back when it is destroyed.
class LocalServiceFixture final
{
public:
    LocalServiceFixture();
    ~LocalServiceFixture();
    Q_DISABLE_COPY_MOVE(LocalServiceFixture)

    TestEnvironment& env() { return m_env; }
    LocalHttpService& service() { return m_service; }
    CnNetworkEngine& engine() { return *m_engine; }
    quint16 port() const { return m_port; }

    // Puts a signed-in passenger's values into the account state, in memory only.
    void signIn(const QString& uid, const QString& token, int idx, const QString& mobile = QString());
    // The passenger signs in as the app's sign-ins do: the session is stored for the next start.
    void signInAndKeep(const QString& uid, const QString& token, int idx, const QString& mobile = QString());
    // A start over the stored session of a passenger signed in and saved before, whose secrets the keychain holds
    // back (a keyring waiting on its prompt) until the test answers them.
    void startReadingAStoredSession(const QString& uid);

private:
    TestEnvironment m_env;
    LocalHttpService m_service;
    quint16 m_port = 0;
    std::unique_ptr<CnNetworkEngine> m_engine;
};

} // namespace lantu
