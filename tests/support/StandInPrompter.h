#pragma once

#include <QDBusContext>
#include <QDBusObjectPath>
#include <QObject>
#include <QVariantMap>

#include <optional>

namespace lantu {

// A stand-in for the desktop's keyring prompter (the dialog that asks for the keyring's password), on the test's
// own session bus. It takes every prompt the keyring daemon opens and leaves it open, as a user who leaves the
// dialog on screen, until the test answers it with a password, as a user typing it. It counts the prompts, so a
// test can tell that a second one was not raised.
class StandInPrompter final : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.keyring.internal.Prompter")
public:
    static constexpr const char* kBusName = "org.lantu.test.StandInPrompter";

    // False when the name or the object could not be registered.
    bool registerOnBus();
    // Leaves the bus, as a user closing the dialog: the keyring daemon gives up the prompts it had open (the
    // Secret Service library's calls waiting on them end, so the process can go on using it).
    void leaveBus();
    int promptCount() const { return m_prompts; }
    // Answers the prompt that is open, or else the next one, with the password.
    void answerWith(const QString& password);

public Q_SLOTS:
    void BeginPrompting(const QDBusObjectPath& callback);
    void PerformPrompt(
        const QDBusObjectPath& callback, const QString& type, const QVariantMap& properties, const QString& exchange);
    void StopPrompting(const QDBusObjectPath& callback);

private:
    // A prompt of the keyring daemon: who opened it and where it hears the prompter's answers.
    struct Prompt
    {
        QString keyring;
        QString callback;
    };

    static void callBack(const Prompt& prompt, const QString& method, const QVariantList& arguments);

    std::optional<Prompt> m_open;
    QString m_password;
    int m_prompts = 0;
};

} // namespace lantu
