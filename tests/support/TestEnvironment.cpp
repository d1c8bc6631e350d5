#include "TestEnvironment.h"

#include <AppPaths.h>
#include <AppSettings.h>
#include <DeviceInfo.h>
#include <Keychain.h>
#include <Scheduler.h>

TestEnvironment::TestEnvironment()
{
    AppPaths::setRoot(m_dir.path());
    Keychain::setInstance(&m_keychain);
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

void TestEnvironment::restart()
{
    if (m_defaults)
        m_defaults->synchronize();
    CnLoginInfo::setInstance(nullptr);
    UserDefaults::setStandardUserDefaults(nullptr);
    m_loginInfo = std::make_unique<CnLoginInfo>();
    m_defaults = std::make_unique<UserDefaults>(AppPaths::preferencesFile());
    UserDefaults::setStandardUserDefaults(m_defaults.get());
    CnLoginInfo::setInstance(m_loginInfo.get());
}
