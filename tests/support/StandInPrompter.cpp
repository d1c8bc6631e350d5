/*
 * Plays the keyring prompter on the session bus and answers prompts with a password the test
 * gives, by calling the keyring daemon back. BeginPrompting records the caller's bus name and
 * callback path as the open prompt. answerWith sends PromptReady to that callback, and
 * PerformPrompt sends it again with the password sealed against the daemon's exchange.
 * StopPrompting sends PromptDone and forgets both the prompt and the password. Calls naming any
 * other callback path are ignored.
 */
#include "tests/support/StandInPrompter.h"

#include "tests/support/PromptSecretExchange.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>

namespace lantu {

namespace {

const QString kCallbackInterface = QStringLiteral("org.gnome.keyring.internal.Prompter.Callback");
const QString kObjectPath = QStringLiteral("/org/gnome/keyring/Prompter");

} // namespace

bool StandInPrompter::registerOnBus()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.registerObject(kObjectPath, this, QDBusConnection::ExportAllSlots)
        && bus.registerService(QString::fromLatin1(kBusName));
}

void StandInPrompter::leaveBus()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterService(QString::fromLatin1(kBusName));
    bus.unregisterObject(kObjectPath);
    // With no open prompt, a later answerWith only stores the password for the next
    // BeginPrompting.
    m_open.reset();
}

// The dialog shows once the prompter says it is ready; the keyring then asks for the password.
void StandInPrompter::answerWith(const QString& password)
{
    m_password = password;
    // Without an open prompt the password just waits in m_password.
    if (m_open)
        callBack(*m_open, QStringLiteral("PromptReady"), { QString(), QVariantMap(), QString() });
}

void StandInPrompter::BeginPrompting(const QDBusObjectPath& callback)
{
    ++m_prompts;
    // message() comes from QDBusContext and is valid only while a bus call is being handled; its
    // service is the daemon's name, where the callbacks go.
    m_open = Prompt { message().service(), callback.path() };
    // A password given before the prompt opened is used at once, so answerWith may come before or
    // after BeginPrompting.
    if (!m_password.isEmpty())
        answerWith(m_password);
}

void StandInPrompter::PerformPrompt(
    const QDBusObjectPath& callback, const QString& type, const QVariantMap& properties, const QString& exchange)
{
    Q_UNUSED(type)
    Q_UNUSED(properties)
    if (m_password.isEmpty() || !m_open || m_open->callback != callback.path())
        return;
    // The answer is "yes" plus the password sealed with the exchange string the daemon sent.
    const QString sealed = PromptSecretExchange::seal(exchange, m_password);
    callBack(*m_open, QStringLiteral("PromptReady"), { QStringLiteral("yes"), QVariantMap(), sealed });
}

// The keyring is done with the prompt: the dialog closes, and the next prompt stays open until answered again.
void StandInPrompter::StopPrompting(const QDBusObjectPath& callback)
{
    if (!m_open || m_open->callback != callback.path())
        return;
    callBack(*m_open, QStringLiteral("PromptDone"), {});
    m_open.reset();
    m_password.clear();
}

void StandInPrompter::callBack(const Prompt& prompt, const QString& method, const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(prompt.keyring, prompt.callback, kCallbackInterface, method);
    call.setArguments(arguments);
    // asyncCall sends without waiting, and its reply is never read, so the slot returns before the
    // daemon acts on the call.
    QDBusConnection::sessionBus().asyncCall(call);
}

} // namespace lantu
