// The session's life carried out: every event goes through the life's step, which is done here, always in the same
// order: the stored session used as the step says, the keychain asked (and the preferences written with it), who is
// signed in told once those writes are on disk, loading finished once the run knows it, and the passenger told.

#include "foundation/CnLoginInfo.h"

#include "foundation/CnLoginInfoKeys.h"
#include "foundation/Logging.h"
#include "platform/NotificationCenter.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"

#include <utility>

namespace lantu {

namespace {

using Keys = CnLoginInfoKeys;
using State = SessionLife::State;
using Stored = SessionLife::Stored;
using Ask = SessionLife::Ask;
using Effect = SessionLife::Effect;
using Tell = SessionLife::Tell;

} // namespace

void CnLoginInfo::handle(Event event, const std::optional<GivenSession>& given)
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
    if (step.effects.testFlag(Effect::PostPassengerChanged))
        tellPassengerChanged();
    if (step.effects.testFlag(Effect::FinishLoading))
        finishLoading();
    tell(step.tell, late);
}

// True when the session taken is the items of an older version. Only a session the step uses (takes or holds) moves
// into the keychain the secrets an older build left of it in the preferences: an answer that comes once the run has
// moved on writes nothing over this run's own session.
bool CnLoginInfo::useStoredSession(SessionLife::Stored use, const std::optional<GivenSession>& given)
{
    std::optional<GivenSession> session = std::exchange(m_held, std::nullopt);
    if (use != Stored::Untouched && given) {
        session = given;
        moveLeftoverSecrets(*given);
    }
    switch (use) {
    case Stored::Held:
        m_held = session;
        return false;
    case Stored::Taken:
        if (!session)
            return false;
        takeSession(*session);
        return session->older;
    case Stored::Untouched:
        if (m_life.session == SessionLife::Session::Held)
            m_held = session;
        return false;
    }
    return false;
}

// Taking a session takes its passenger's files. The items of an older version are taken over once: whatever else
// they held is kept in today's places, and the items go.
void CnLoginInfo::takeSession(const GivenSession& session)
{
    m_token = session.token;
    m_password = session.password;
    m_idx = session.idx;
    setUid(session.uid);
    if (std::optional<QVariantMap> person = PropertyList::readDictionaryFile(personFilePath(m_uid)))
        m_personInfo = std::move(person);
    if (!session.older) {
        loadProfileValues();
        return;
    }
    m_keychainMayHoldSecrets = true;
    takeOlderValues(session);
}

// What the items of an older version held besides a session, and a first profile. Items the keychain could not give
// stay, and so does the missing "first_load", so the next start tries again.
void CnLoginInfo::takeOlderValues(const std::optional<GivenSession>& given)
{
    if (given) {
        m_mobile = given->mobile;
        m_deviceToken = given->deviceToken;
        removeLegacyItems();
    } else {
        qCWarning(lcAccount) << "the keychain did not give the items of older versions; they stay for the next start";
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
    if (asks.testFlag(Ask::RemoveDueWithoutPrompt))
        removeDueSecretsWithoutPrompt();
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
        qCWarning(lcAccount) << "the keychain did not give the stored session; it stays stored for the next start";
        tellOnce(kSessionUnreadNotification);
        return;
    case Tell::SessionNotKept:
        tellOnce(kSessionNotKeptNotification);
        dropMarkOnceShown(kSessionNotKeptNotification);
        return;
    case Tell::SessionKeptAfterAll:
        tellOnce(kSessionKeptAfterAllNotification);
        return;
    }
}

// A step may enter a state anew with the same passengers (the same passenger signed in again): only a change is told.
void CnLoginInfo::tellPassengerChanged()
{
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

// Once the passenger has seen that a sign-in was not kept, the next start has nothing left to tell of it. A notice
// only posted may still wait behind another toast, or for the window's first frame, when the run ends.
void CnLoginInfo::dropMarkOnceShown(const QString& notification)
{
    if (!m_shown.contains(notification)) {
        m_markGoesWhenShown = notification;
        return;
    }
    setSessionUndecided(QString());
    UserDefaults::standardUserDefaults()->synchronize();
}

void CnLoginInfo::noticeShown(const QString& notification)
{
    if (!m_told.contains(notification) || m_shown.contains(notification))
        return;
    m_shown << notification;
    if (m_markGoesWhenShown == notification)
        dropMarkOnceShown(notification);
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
