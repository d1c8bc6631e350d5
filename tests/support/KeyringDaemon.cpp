/*
 * Starts and stops gnome-keyring-daemon over a temporary home and waits on the session bus for its
 * Secret Service name to come and go. A stop also drops the session that libsecret in this process
 * keeps, so the next start behaves like a fresh run of the app.
 */
#include "tests/support/KeyringDaemon.h"

#include "tests/support/EventWait.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include <dlfcn.h>

namespace lantu {

namespace {

const QString kSecretService = QStringLiteral("org.freedesktop.secrets");

bool serviceOnBus()
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(kSecretService);
}

// The Secret Service library (which QtKeychain loads when first used) keeps one session with the daemon for the
// whole process; a daemon started anew knows nothing of it. A new run of the app would start without one.
void forgetTheLibrarysSession()
{
    // RTLD_NOLOAD only returns a handle if the library is already loaded, so nothing is loaded
    // just to be disconnected; dlclose then gives back the reference this call took.
    void* library = dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (!library)
        return;
    if (auto* disconnect = reinterpret_cast<void (*)()>(dlsym(library, "secret_service_disconnect")))
        disconnect();
    dlclose(library);
}

} // namespace

KeyringDaemon::KeyringDaemon(const QString& prompter)
    : m_prompter(prompter)
{
}

KeyringDaemon::~KeyringDaemon()
{
    stop();
}

bool KeyringDaemon::start(State state)
{
    // Stopping first gets rid of the previous daemon and the library's session before the new one
    // starts.
    stop();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.path() + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.path());
    environment.insert(QStringLiteral("GNOME_KEYRING_TEST_PROMPTER"), m_prompter);
    // Leaves the daemon without an X display, whatever the test's own environment holds.
    environment.remove(QStringLiteral("DISPLAY"));
    m_daemon.setProcessEnvironment(environment);
    m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments { QStringLiteral("--foreground"), QStringLiteral("--replace"),
        QStringLiteral("--components=secrets") };
    if (state == State::Unlocked)
        arguments << QStringLiteral("--unlock");
    m_daemon.start(QStringLiteral("gnome-keyring-daemon"), arguments);
    if (!m_daemon.waitForStarted())
        return false;
    if (state == State::Unlocked)
        m_daemon.write(kPassword);
    // Closing stdin ends the input the daemon reads, whether or not a password was written.
    m_daemon.closeWriteChannel();
    return waitUntil(serviceOnBus, 10000);
}

void KeyringDaemon::stop()
{
    if (m_daemon.state() == QProcess::NotRunning)
        return;
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(5000))
        m_daemon.kill();
    m_daemon.waitForFinished(5000);
    // Waiting until the name has left the bus keeps a following start from taking the old daemon's
    // name as its own.
    waitUntil([] { return !serviceOnBus(); }, 5000);
    forgetTheLibrarysSession();
}

} // namespace lantu
