// The session's life carried out: every event goes through the life's step, which is done here, always in the same
// order: the stored session used as the step says, the keychain asked (and the preferences written with it), who is
// signed in told once those writes are on disk, loading finished once the run knows it, and the passenger told.

#include "foundation/CnLoginInfo.h"

#include "foundation/CnLoginInfoKeys.h"
#include "foundation/Logging.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

namespace lantu {

namespace {

using Keys = CnLoginInfoKeys;
using State = SessionLife::State;
using Stored = SessionLife::Stored;
using Ask = SessionLife::Ask;
using Effect = SessionLife::Effect;
using Tell = SessionLife::Tell;

} // namespace

void CnLoginInfo::handle(Event event, const std::optional<Session>& given)
{
    const State before = m_life;
    const SessionLife::Step step = SessionLife::step(before, event);
    if (step.next != before) {
        qCInfo(lcAccount).noquote() << "session:" << SessionLife::name(before) << "+" << SessionLife::name(event)
                                    << "->" << SessionLife::name(step.next);
    }
    const bool late = m_loaded;
    m_life = step.next;
    if (step.effects.testFlag(Effect::NewSession))
        ++m_sessionSerial;
    const bool olderTaken = useStoredSession(step.stored, given);
    if (step.effects.testFlag(Effect::EndSignIns))
        m_signInsUnderWay.clear();
    if (step.effects.testFlag(Effect::ForgetIndex))
        m_idx = 0;
    // Taking over the items of an older version keeps their session in today's places.
    carryOut(olderTaken ? step.asks | Ask::StoreSession : step.asks);
    if (step.effects.testFlag(Effect::TakeOlderValues))
        takeOlderValues(given);
    if (step.effects.testFlag(Effect::TellPassengers))
        tellPassengerChanged();
    if (step.effects.testFlag(Effect::FinishLoading))
        finishLoading();
    tell(step.tell, late);
}

// True when the session taken is the items of an older version.
bool CnLoginInfo::useStoredSession(SessionLife::Stored use, const std::optional<Session>& given)
{
    switch (use) {
    case Stored::Held:
        m_held = given;
        return false;
    case Stored::Taken: {
        const std::optional<Session> session = given ? given : m_held;
        m_held.reset();
        if (!session)
            return false;
        takeSession(*session);
        return session->older;
    }
    case Stored::Dropped:
        m_held.reset();
        return false;
    case Stored::Untouched:
        return false;
    }
    return false;
}

// The items of an older version are taken over once: whatever else they held is kept in today's places, and the
// items go.
void CnLoginInfo::takeSession(const Session& session)
{
    m_token = session.token;
    m_password = session.password;
    m_idx = session.idx;
    setUid(session.uid);
    if (!session.older) {
        loadProfileValues();
        return;
    }
    m_keychainMayHoldSecrets = true;
    takeOlderValues(session);
}

// What the items of an older version held besides a session, and a first profile.
void CnLoginInfo::takeOlderValues(const std::optional<Session>& given)
{
    if (given) {
        m_mobile = given->mobile;
        m_deviceToken = given->deviceToken;
        removeLegacyItems();
    }
    m_title = Keys::defaultTitle();
    m_credit = 0;
    m_taxiCount = 0;
    saveValues();
}

// Removals go before the session's writes: a removal due of an account that a write of the same session then fills
// would otherwise empty it again.
void CnLoginInfo::carryOut(SessionLife::Asks asks)
{
    if (asks.testFlag(Ask::RemoveSession))
        removeSession();
    if (asks.testFlag(Ask::RemoveDue))
        removeDueSecrets();
    if (asks.testFlag(Ask::ReadStoredSession))
        readStoredSession();
    if (asks.testFlag(Ask::StoreSession))
        storeSession();
    if (asks.testFlag(Ask::FinishChanges))
        Keychain::instance()->finishPending(m_exitBound);
}

void CnLoginInfo::tell(Tell what, bool late)
{
    switch (what) {
    case Tell::Nothing:
        return;
    case Tell::SignedInWithStoredSession:
        if (isSignedIn()) {
            NotificationCenter::defaultCenter()->postNotificationName(
                kSignedInWithStoredSessionNotification, nullptr, { { kLateKey, late } });
        }
        return;
    case Tell::SessionUnread:
        tellOnce(kSessionUnreadNotification);
        return;
    case Tell::SessionNotKept:
        tellOnce(kSessionNotKeptNotification);
        return;
    case Tell::SessionKeptAfterAll:
        tellOnce(kSessionKeptAfterAllNotification);
        return;
    }
}

// While the stored session is being read the run does not know yet whose it is; once it does, every change is told.
void CnLoginInfo::tellPassengerChanged()
{
    if (SessionLife::isReading(m_life) || m_life.session == SessionLife::Session::Ended)
        return;
    const Passengers now { SessionLife::isSignedIn(m_life) ? m_uid : QString(),
        SessionLife::keepsStoredSession(m_life) ? m_storedUid : QString() };
    if (m_passengersTold == now)
        return;
    m_passengersTold = now;
    NotificationCenter::defaultCenter()->postNotificationName(
        kPassengerChangedNotification, nullptr, { { kSignedInKey, now.signedIn }, { kKeptKey, now.kept } });
}

void CnLoginInfo::tellOnce(const QString& notification)
{
    if (m_told.contains(notification))
        return;
    m_told << notification;
    NotificationCenter::defaultCenter()->postNotificationName(notification);
}

quint64 CnLoginInfo::beginSignIn()
{
    // Unique in the process, so that a ticket of an account state a test replaced is never taken for one of its own.
    static quint64 lastTicket = 0;
    const quint64 ticket = ++lastTicket;
    m_signInsUnderWay.insert(ticket);
    handle(Event::SignInBegun);
    return ticket;
}

void CnLoginInfo::endSignIn(quint64 ticket, SignInEnd end)
{
    if (!m_signInsUnderWay.remove(ticket) || !m_signInsUnderWay.isEmpty())
        return;
    handle(end == SignInEnd::Failed ? Event::SignInFailed : Event::SignInGivenUp);
}

void CnLoginInfo::exit(std::chrono::milliseconds bound)
{
    m_exitBound = bound;
    handle(Event::Exit);
}

QString CnLoginInfo::storedSessionUid()
{
    return UserDefaults::standardUserDefaults()->stringForKey(Keys::kUidKey);
}

} // namespace lantu
