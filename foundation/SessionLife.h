#pragma once

#include <QByteArray>
#include <QFlags>

namespace lantu {

// The life of the passenger's session in one run: the session the last run stored for the next start, as the
// keychain gives it or not, the passenger's own sign-ins, and the sessions this run signs in with, as the keychain
// keeps them or not. A chart of two regions: where the session stands, and whether the passenger's own sign-in is
// under way. Its states and events are named, and one function (step) says for every pair the next state, what
// becomes of the stored session, what is asked of the keychain, what else is done on leaving and entering the
// states, and what the passenger is told. The account state (CnLoginInfo) keeps the values, turns what happens into
// events and carries each step out. A value type without side effects; main thread.
class SessionLife final
{
public:
    enum class Session {
        // The start asked the keychain for the stored session (or a first start for the older versions' items), which
        // has not answered; nobody is signed in yet, and the run does not know yet who will be.
        Reading,
        // The keychain gave the stored session while the passenger's own sign-in was under way: it is held, unused,
        // for as long as that sign-in goes on.
        Held,
        // The keychain could not give the stored session: this run is signed out, and the session stays stored,
        // untouched, for the next start, unless the keychain gives it when asked again (a keyring unlocked late).
        Unread,
        // A passenger is signed in, and their session is stored or on its way to the keychain.
        SignedIn,
        // A passenger is signed in with a session the keychain did not take: the next start is signed out.
        SignedInNotKept,
        // Nobody is signed in, and no session is stored; also the account state's first state, before its start.
        SignedOut,
        // The app is closing: nothing is told any more.
        Ended,
    };

    // The passenger's own sign-in is under way while a sign-in screen is open where a code was asked, or a sign-in
    // sent waits for its answer.
    struct State
    {
        Session session = Session::SignedOut;
        bool signInUnderWay = false;

        bool operator==(const State&) const = default;
    };

    enum class Event {
        // The start, from whatever came before: the preferences name a stored session to read (or, at a first start,
        // the older versions' items are to be read), or nothing is stored.
        StartWithSessionStored,
        StartWithNothingStored,
        StoredSessionGiven, // the keychain gave the stored session whole
        NoStoredSession, // the keychain holds no session for the stored user id
        StoredSessionUnavailable, // the keychain could not be read: locked, refused, missing, or given up on
        // At a first start, the items an older version may have left: a session among them, none (whatever else
        // they hold), or the keychain could not give them.
        OlderSessionGiven,
        NoOlderSession,
        OlderItemsUnavailable,
        KeychainAnswersAgain, // the keyring answered after all, once it had been given up on (a late unlock)
        SignInBegun, // a code asked, or a sign-in sent
        SignInGivenUp, // the last sign-in under way ended: its screen closed without signing in
        SignInFailed, // the last sign-in under way ended: one sent where no code had been asked failed
        SignInSucceeded, // a sign-in of this run, naming its passenger, gave a session
        SessionSaved, // the signed-in passenger's session saved again (a new token, a name)
        SessionKept, // the keychain took the session's token
        SessionNotKept, // the keychain did not take it
        SignOut,
        Exit,
    };

    // What becomes of the stored session the keychain gave (or the one held, which goes with the state that holds it).
    enum class Stored {
        Untouched, // nothing happens to it
        Taken, // the passenger is signed in with it
        Held, // kept aside in memory while the passenger's own sign-in goes on
    };

    enum class Ask {
        ReadStoredSession = 0x1, // read it again (the older versions' items at a first start)
        StoreSession = 0x2, // the signed-in passenger's session, so that the next start resumes it
        RemoveSession = 0x4, // the secrets and the user id of a session that ended
        RemoveDue = 0x8, // removals the keychain could not make before
        // Those only where the keychain can make them without a prompt: a start signed out keeps nothing secret.
        RemoveDueWithoutPrompt = 0x10,
        FinishChanges = 0x20, // wait (briefly) for the writes and removals on their way
    };
    Q_DECLARE_FLAGS(Asks, Ask)

    // What the account state does besides, on leaving and entering states.
    enum class Effect {
        // Every sign-in under way has ended: one succeeded, or the run starts anew.
        EndSignIns = 0x1,
        // The start's reading ended with nobody signed in (a stored session left for the next start, or none found):
        // the account index the start read with the stored user id is nobody's.
        ForgetIndex = 0x2,
        // A first start's older items answered without a session, or not at all: the profile starts from its
        // defaults, and what the items held besides (the number, the device token) is taken over, the items go.
        TakeOlderValues = 0x4,
        // Who is signed in, or whose stored session waits for the next start, may have changed: the app is told
        // (kPassengerChangedNotification), once the step's writes are on disk.
        PostPassengerChanged = 0x8,
        // The start's end: the run knows who is signed in, and whoever waited for that goes on.
        FinishLoading = 0x10,
        // A session begins or ends (a sign-in, the stored session taken, a sign-out): an answer asked for the one
        // before is not about this one.
        NewSession = 0x20,
    };
    Q_DECLARE_FLAGS(Effects, Effect)

    enum class Tell {
        Nothing,
        SignedInWithStoredSession, // home shows the passenger, a sign-in opened meanwhile closes
        SessionUnread, // "未能从密钥环读取登录信息，请重新登录"
        // "密钥环不可用，下次启动需重新登录", once a run; once the passenger has been shown it, the mark of the sign-in
        // undecided goes, as the next start has nothing left to tell.
        SessionNotKept,
        SessionKeptAfterAll, // the keychain took, late, a sign-in it had been said not to keep
    };

    struct Step
    {
        State next;
        Stored stored = Stored::Untouched;
        Asks asks;
        Effects effects;
        Tell tell = Tell::Nothing;

        bool operator==(const Step&) const = default;
    };

    static Step step(State state, Event event);

    // The start's answer from the keychain about the stored session is awaited.
    static bool isReading(State state) { return state.session == Session::Reading; }
    static bool isSignedIn(State state);
    // A stored session waits for the next start, unused by this run.
    static bool keepsStoredSession(State state);
    // Signed out while a stored session waits or the passenger's own sign-in is under way: what the passenger has
    // open stays as it is.
    static bool isSignedOutForNow(State state);

    // "reading", "held beside a sign-in", "signed out beside a sign-in", ...
    static const char* name(Session session);
    static QByteArray name(State state);
    static const char* name(Event event);

private:
    SessionLife() = delete;
    static Step sessionStep(State state, Event event);
    static bool signInUnderWayAfter(State state, Event event);
    static bool isStart(Event event);
    static void addEntryAndExitEffects(State state, Event event, Step& step);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(SessionLife::Asks)
Q_DECLARE_OPERATORS_FOR_FLAGS(SessionLife::Effects)

} // namespace lantu
