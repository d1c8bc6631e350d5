#pragma once

#include <QDBusObjectPath>
#include <QObject>
#include <QVariantMap>

namespace lantu {

// A stand-in for the desktop's keyring prompter (the dialog that asks for the keyring's password), on the test's
// own session bus: it takes every prompt the keyring daemon opens and never answers, as a user who leaves the
// dialog open. It counts the prompts, so a test can tell that a second one was not raised.
class SilentPrompter final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.keyring.internal.Prompter")
public:
    static constexpr const char* kBusName = "org.lantu.test.SilentPrompter";

    // False when the name or the object could not be registered.
    bool registerOnBus();
    // Leaves the bus, as a user closing the dialog: the keyring daemon gives up the prompts it had open (the
    // Secret Service library's calls waiting on them end, so the process can go on using it).
    void leaveBus();
    int promptCount() const { return m_prompts; }

public Q_SLOTS:
    void BeginPrompting(const QDBusObjectPath& callback);
    void PerformPrompt(
        const QDBusObjectPath& callback, const QString& type, const QVariantMap& properties, const QString& exchange);
    void StopPrompting(const QDBusObjectPath& callback);

private:
    int m_prompts = 0;
};

} // namespace lantu
