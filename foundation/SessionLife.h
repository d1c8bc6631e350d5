#pragma once

#include <QFlags>

namespace lantu {

// The life of the passenger's session in one run: the session the last run stored for the next start, as the
// keychain gives it or not, the passenger's own sign-ins, and the sessions this run signs in with, as the keychain
// keeps them or not. Its states and events are named, and one table (step) says for every pair the next state, what
// becomes of the stored session, what is asked of the keychain and what the passenger is told. The account state
// (CnLoginInfo) keeps the values, turns what happens into events and carries each step out. A value type without
// side effects; main thread.
class SessionLife final
{
public:
    enum class State {
        // The keychain is asked for the stored session and has not answered; nobody is signed in yet.
        Reading,
        ReadingBesideSignIn,
        // The keychain gave the stored session while the passenger's own sign-in was under way: it is held, unused,
        // for as long as that sign-in goes on.
        HeldBesideSignIn,
        // The keychain could not give the stored session: this run is signed out, and the session stays stored,
        // untouched, for the next start.
        Unread,
        UnreadBesideSignIn,
        // A passenger is signed in, and their session is stored or on its way to the keychain.
        SignedIn,
        // A passenger is signed in with a session the keychain did not take: the next start is signed out.
        SignedInNotKept,
        // Nobody is signed in, and no session is stored.
        SignedOut,
        SignedOutBesideSignIn,
        // The app is closing: nothing is told any more.
        Ended,
    };
    // The states named "...BesideSignIn" are their plain twins while the passenger's own sign-in is under way: a
    // sign-in screen is open where a code was asked, or a sign-in was sent and is not answered yet.

    enum class Event {
        StoredSessionGiven, // the keychain gave the stored session whole
        NoStoredSession, // the keychain holds no session for the stored user id, nor older versions' items
        StoredSessionUnavailable, // the keychain could not be read: locked, refused, missing, or given up on
        OlderItemsUnavailable, // the same, of the items an older version may have left at a first start
        KeychainAnswersAgain, // the keyring answered after all, once it had been given up on (a late unlock)
        SignInBegun, // a code asked, or a sign-in sent
        SignInGivenUp, // the sign-in's screen closed without signing in
        SignInFailed, // a sent sign-in failed where no code had been asked
        SignInSucceeded, // a sign-in of this run stored its session
        SessionSaved, // the signed-in passenger's session saved again (a new token, a name)
        SessionKept, // the keychain took the session's token
        SessionNotKept, // the keychain did not take it
        SignOut,
        Exit,
    };

    // What becomes of the stored session the keychain gave (or the one held).
    enum class Stored {
        Left, // nothing: it stays as it is
        Taken, // the passenger is signed in with it
        Held, // kept aside in memory while the passenger's own sign-in goes on
    };

    enum class Ask {
        ReadStoredSession = 0x1, // read it again (the older versions' items at a first start)
        StoreSession = 0x2, // the signed-in passenger's session, so that the next start resumes it
        RemoveSession = 0x4, // the secrets and the user id of a session that ended
        RemoveDue = 0x8, // removals the keychain could not make before
        FinishChanges = 0x10, // wait (briefly) for the writes and removals on their way
    };
    Q_DECLARE_FLAGS(Asks, Ask)

    enum class Tell {
        Nothing,
        SignedInWithStoredSession, // home shows the passenger, a sign-in opened meanwhile closes
        SessionUnread, // "未能从密钥环读取登录信息，请重新登录"
        SessionNotKept, // "密钥环不可用，下次启动需重新登录"
        SessionKeptAfterAll, // the keychain took, late, a sign-in it had been said not to keep
    };

    struct Step
    {
        State next = State::Reading;
        Stored stored = Stored::Left;
        Asks asks;
        Tell tell = Tell::Nothing;

        bool operator==(const Step&) const = default;
    };

    static Step step(State state, Event event);

    // The keychain's answer about the stored session is awaited.
    static bool isReading(State state);
    static bool isSignedIn(State state);
    // A stored session waits for the next start, unused by this run.
    static bool keepsStoredSession(State state);
    // Signed out while a stored session waits or the passenger's own sign-in is under way: what the passenger has
    // open stays as it is.
    static bool isSignedOutForNow(State state);

    static const char* name(State state);
    static const char* name(Event event);

private:
    SessionLife() = delete;
    static Step signInEnded(State state);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(SessionLife::Asks)

} // namespace lantu
