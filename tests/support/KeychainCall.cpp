/*
 * Turns the keychain's callback calls into blocking calls for tests. Each public call wraps its
 * Keychain method in a lambda that the shared helper invokes with a fresh context object and a
 * reply. The helper then runs the event loop until that reply has stored an answer or the time is
 * up.
 */
#include "tests/support/KeychainCall.h"

#include "tests/support/EventWait.h"

#include <QObject>

#include <memory>

namespace lantu {

namespace {

std::optional<Keychain::Answer> await(const std::function<void(QObject*, Keychain::Reply)>& call, int timeoutMs)
{
    QObject context;
    // Held through a shared pointer so the reply, whatever copies of it the keychain keeps, always
    // writes into storage that exists.
    auto answer = std::make_shared<std::optional<Keychain::Answer>>();
    call(&context, [answer](const Keychain::Answer& given) { *answer = given; });
    // The result of waitUntil is not needed: an answer that never came leaves the optional empty,
    // and that empty optional is what the caller gets.
    waitUntil([answer] { return answer->has_value(); }, timeoutMs);
    return *answer;
}

} // namespace

std::optional<Keychain::Answer> KeychainCall::read(
    Keychain& keychain, const QString& service, const QString& account, int timeoutMs)
{
    // Capturing by reference is enough because await calls this lambda before it returns.
    return await(
        [&](QObject* context, Keychain::Reply reply) { keychain.read(service, account, context, std::move(reply)); },
        timeoutMs);
}

std::optional<Keychain::Answer> KeychainCall::write(
    Keychain& keychain, const QString& service, const QString& account, const QString& value, int timeoutMs)
{
    return await([&](QObject* context,
                     Keychain::Reply reply) { keychain.write(service, account, value, context, std::move(reply)); },
        timeoutMs);
}

std::optional<Keychain::Answer> KeychainCall::remove(
    Keychain& keychain, const QString& service, const QString& account, int timeoutMs)
{
    return await(
        [&](QObject* context, Keychain::Reply reply) { keychain.remove(service, account, context, std::move(reply)); },
        timeoutMs);
}

std::optional<Keychain::Answer> KeychainCall::removeWithoutPrompt(
    Keychain& keychain, const QString& service, const QString& account, int timeoutMs)
{
    return await(
        [&](QObject* context, Keychain::Reply reply) {
            keychain.removeWithoutPrompt(service, account, context, std::move(reply));
        },
        timeoutMs);
}

} // namespace lantu
