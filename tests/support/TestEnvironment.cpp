#include "tests/support/TestEnvironment.h"

#include "platform/AppPaths.h"
#include "platform/AppSettings.h"
#include "platform/DeviceInfo.h"
#include "platform/Keychain.h"
#include "platform/Scheduler.h"

namespace lantu {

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

} // namespace lantu
