/*
 * Runs keychain requests against an in-memory map keyed by service and account; the answering mode
 * decides when the answer comes and when the request takes effect. run counts every call, then
 * answers inside the call, applies at once but posts the answer to the event loop, queues the
 * request with its answerer, or refuses it. answerHeld later drains that queue. apply is the only
 * step here that changes m_items through a request, and it reports each write or removal that
 * takes effect to the watcher; setValue and removeValue change the map without reporting.
 */
#include "platform/MemoryKeychain.h"

#include <QCoreApplication>

namespace lantu {

void MemoryKeychain::run(const Request& request, Answerer answer)
{
    ++m_calls;
    const bool locked = m_answering == Answering::Holding || m_answering == Answering::Refusing;
    // A removal without a prompt never waits: in Holding or Refusing mode it is answered
    // unavailable at once, is not held and changes nothing.
    if (request.call == Call::RemoveWithoutPrompt && locked) {
        answer({});
        return;
    }
    switch (m_answering) {
    case Answering::AtOnce:
        answer(apply(request));
        return;
    case Answering::Later:
        // apply runs here, before run returns, so the store changes at once and only the answer
        // waits; it is posted to the application object, so a QCoreApplication must exist.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [answer, done = apply(request)] { answer(done); }, Qt::QueuedConnection);
        return;
    case Answering::Holding:
        // A held request leaves the store untouched until answerHeld applies it.
        m_held.emplace_back(request, std::move(answer));
        return;
    case Answering::Refusing:
        answer({});
        return;
    }
}

void MemoryKeychain::answerHeld()
{
    // The queue is checked again after each answer, so a call made from an answer while still
    // Holding is queued behind and answered in the same pass; the mode is read per answer, so
    // switching to Refusing inside an answer refuses the rest.
    while (!m_held.empty()) {
        // Moved out before the pop so the answerer stays alive while it is called.
        const auto [request, answer] = std::move(m_held.front());
        m_held.pop_front();
        answer(m_answering == Answering::Refusing ? Keychain::Answer() : apply(request));
    }
}

Keychain::Answer MemoryKeychain::apply(const Request& request)
{
    using Outcome = Keychain::Outcome;
    // The default Answer is the unavailable one; returning it before the switch means writes and
    // removals for such an account never take effect or report a change.
    if (m_unavailableAccounts.contains(request.account))
        return {};
    const QPair<QString, QString> entry(request.service, request.account);
    switch (request.call) {
    case Call::Read: {
        const auto it = m_items.constFind(entry);
        return it == m_items.constEnd() ? Keychain::Answer { Outcome::Missing, {} }
                                        : Keychain::Answer { Outcome::Done, it.value() };
    }
    case Call::Write:
        m_items.insert(entry, request.value);
        changed();
        return { Outcome::Done, {} };
    case Call::Remove:
    case Call::RemoveWithoutPrompt: {
        // QHash::remove returns how many entries went, so a removal of nothing answers Missing and
        // reports no change.
        const bool removed = m_items.remove(entry) > 0;
        if (removed)
            changed();
        return { removed ? Outcome::Done : Outcome::Missing, {} };
    }
    }
    // Reached only for a call value outside the enum; answered unavailable.
    return {};
}

void MemoryKeychain::changed()
{
    if (m_changed)
        m_changed();
}

std::optional<QString> MemoryKeychain::value(const QString& service, const QString& account) const
{
    const auto it = m_items.constFind({ service, account });
    return it == m_items.constEnd() ? std::nullopt : std::optional(it.value());
}

void MemoryKeychain::setValue(const QString& service, const QString& account, const QString& value)
{
    m_items.insert({ service, account }, value);
}

void MemoryKeychain::removeValue(const QString& service, const QString& account)
{
    m_items.remove({ service, account });
}

} // namespace lantu
