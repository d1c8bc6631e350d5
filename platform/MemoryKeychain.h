#pragma once

#include "platform/KeychainBackend.h"

#include <QHash>
#include <QPair>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>

namespace lantu {

// Keychain entries in memory, behind a QueuedKeychain; for tests. It answers at once, inside the call; or later,
// from the event loop once the call has returned, as the desktop's keyring answers from its own thread (the call
// takes effect at once, so its caller's next step may come after it); or holds its answers until the test releases
// them (a keyring waiting on its prompt; never released, one that never answers); or refuses every call as a locked
// or missing Secret Service does: nothing changes, and every answer is "unavailable". A held call takes effect when
// it is answered. A store that holds or refuses counts as locked: a removal without a prompt is answered
// "unavailable" at once.
class MemoryKeychain final : public KeychainBackend
{
public:
    enum class Answering { AtOnce, Later, Holding, Refusing };

    void run(const Request& request, Answerer answer) override;

    void setAnswering(Answering answering) { m_answering = answering; }
    // Calls about these accounts are answered "unavailable", as a store that gives some items and not others.
    void setUnavailableAccounts(const QStringList& accounts) { m_unavailableAccounts = accounts; }
    // Answers the calls held, in order, as the store stands when each is answered, and those that reach it
    // meanwhile, until none is held.
    void answerHeld();
    int heldCount() const { return int(m_held.size()); }
    // Calls that reached the store, answered or not.
    int callCount() const { return m_calls; }
    // Called each time a write or a removal takes effect, as it is done: what a process killed after it leaves.
    void watchChanges(std::function<void()> changed) { m_changed = std::move(changed); }

    // What the store holds, for a test to set up and check without going through the app's queue.
    std::optional<QString> value(const QString& service, const QString& account) const;
    void setValue(const QString& service, const QString& account, const QString& value);
    void removeValue(const QString& service, const QString& account);
    int count() const { return int(m_items.size()); }

private:
    Keychain::Answer apply(const Request& request);
    void changed();

    QHash<QPair<QString, QString>, QString> m_items;
    std::deque<std::pair<Request, Answerer>> m_held;
    QStringList m_unavailableAccounts;
    std::function<void()> m_changed;
    Answering m_answering = Answering::AtOnce;
    int m_calls = 0;
};

} // namespace lantu
