#include "tests/support/TestEnvironment.h"

#include "platform/AppPaths.h"
#include "platform/AppSettings.h"
#include "platform/DeviceInfo.h"
#include "platform/Keychain.h"
#include "platform/Scheduler.h"

#include <QFile>

namespace lantu {

TestEnvironment::TestEnvironment()
{
    AppPaths::setRoot(m_dir.path());
    DeviceInfo::setInstance(&m_device);
    Scheduler::setInstance(&m_scheduler);
    restart();
}

TestEnvironment::~TestEnvironment()
{
    CnLoginInfo::setInstance(nullptr);
    UserDefaults::setStandardUserDefaults(nullptr);
    Scheduler::setInstance(nullptr);
    DeviceInfo::setInstance(nullptr);
    Keychain::setInstance(nullptr);
    AppSettings::clearOverrides();
    AppPaths::setRoot(QString());
}

namespace {

// QSettings keeps one copy of each file in the process, shared by every store of that path and kept a while
// after the last one ends, and reads the file again only when its size or time changed. The next start of
// the app reads the file itself: a changed time makes the copy stale.
void forgetTheCopyOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        return;
    file.setFileTime(file.fileTime(QFileDevice::FileModificationTime).addSecs(-1), QFileDevice::FileModificationTime);
}

} // namespace

void TestEnvironment::restart()
{
    if (m_defaults)
        m_defaults->synchronize();
    CnLoginInfo::setInstance(nullptr);
    UserDefaults::setStandardUserDefaults(nullptr);
    Keychain::setInstance(nullptr);
    m_loginInfo = std::make_unique<CnLoginInfo>();
    m_keychainQueue = std::make_unique<QueuedKeychain>(m_keychainStore);
    Keychain::setInstance(m_keychainQueue.get());
    m_defaults.reset();
    forgetTheCopyOf(AppPaths::preferencesFile());
    m_defaults = std::make_unique<UserDefaults>(AppPaths::preferencesFile());
    UserDefaults::setStandardUserDefaults(m_defaults.get());
    CnLoginInfo::setInstance(m_loginInfo.get());
}

void TestEnvironment::lockAndUnlockKeyring()
{
    QObject context;
    m_keychain->setAnswering(MemoryKeychain::Answering::Holding);
    m_keychainQueue->read(QString::fromLatin1(CnLoginInfo::kKeychainService), QStringLiteral("qelt_token"), &context,
        [](const Keychain::Answer&) {});
    m_scheduler.advance(QueuedKeychain::kAnswerTimeoutMs);
    m_keychain->setAnswering(MemoryKeychain::Answering::AtOnce);
    m_keychain->answerHeld();
}

} // namespace lantu
