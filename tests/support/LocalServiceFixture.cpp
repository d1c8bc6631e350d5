#include "tests/support/LocalServiceFixture.h"

#include "foundation/net/ServiceSettings.h"
#include "platform/AppSettings.h"

namespace lantu {

LocalServiceFixture::LocalServiceFixture()
    : m_engine(std::make_unique<CnNetworkEngine>())
{
    m_port = m_service.listen(0);
    // Port 0 here means that listening failed.
    Q_ASSERT(m_port != 0);
    const QString port = QString::number(m_port);
    AppSettings::setOverride(ServiceSettings::kApiHostKey, QStringLiteral("127.0.0.1"));
    AppSettings::setOverride(ServiceSettings::kApiPortKey, port);
    AppSettings::setOverride(ServiceSettings::kRegeoHostKey, QStringLiteral("127.0.0.1"));
    AppSettings::setOverride(ServiceSettings::kRegeoPortKey, port);
    CnNetworkEngine::setSharedInstance(m_engine.get());
}

LocalServiceFixture::~LocalServiceFixture()
{
    // The shared instance is cleared before the engine is destroyed, so it never points at a freed
    // engine.
    CnNetworkEngine::setSharedInstance(nullptr);
    m_engine.reset();
}

void LocalServiceFixture::signIn(const QString& uid, const QString& token, int idx, const QString& mobile)
{
    CnLoginInfo& account = m_env.loginInfo();
    account.setUid(uid);
    account.setToken(token);
    account.setIdx(idx);
    // A null mobile leaves whatever mobile the account already has.
    if (!mobile.isNull())
        account.setMobile(mobile);
}

void LocalServiceFixture::signInAndKeep(const QString& uid, const QString& token, int idx, const QString& mobile)
{
    CnLoginInfo& account = m_env.loginInfo();
    if (!mobile.isNull())
        account.setMobile(mobile);
    // Goes through the account's own sign-in path with an empty fourth value, not through the
    // separate setters that signIn uses.
    account.signInSucceeded({ uid, token, idx, QString() });
}

void LocalServiceFixture::startReadingAStoredSession(const QString& uid)
{
    signInAndKeep(uid, QStringLiteral("t-") + uid, 2);
    // Holding must be set before the restart and load, so that the reads that load makes wait
    // until the test answers them.
    m_env.keychain().setAnswering(MemoryKeychain::Answering::Holding);
    m_env.restart();
    m_env.loginInfo().load();
}

} // namespace lantu
