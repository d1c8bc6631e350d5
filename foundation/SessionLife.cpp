#include "foundation/SessionLife.h"

namespace lantu {

namespace {

using State = SessionLife::State;
using Event = SessionLife::Event;
using Step = SessionLife::Step;
using Stored = SessionLife::Stored;
using Ask = SessionLife::Ask;
using Tell = SessionLife::Tell;

Step stay(State state, SessionLife::Asks asks = {})
{
    return { state, Stored::Left, asks, Tell::Nothing };
}

Step to(State next, SessionLife::Asks asks = {}, Tell tell = Tell::Nothing)
{
    return { next, Stored::Left, asks, tell };
}

// The keychain answered about the stored session: what the answer leads to from a reading state.
Step storedSessionAnswered(State state, Event event)
{
    const bool beside = state == State::ReadingBesideSignIn;
    switch (event) {
    case Event::StoredSessionGiven:
        if (beside)
            return { State::HeldBesideSignIn, Stored::Held, {}, Tell::Nothing };
        return { State::SignedIn, Stored::Taken, Ask::RemoveDue, Tell::SignedInWithStoredSession };
    case Event::NoStoredSession:
        return to(beside ? State::SignedOutBesideSignIn : State::SignedOut, Ask::RemoveSession | Ask::RemoveDue);
    case Event::StoredSessionUnavailable:
        return to(beside ? State::UnreadBesideSignIn : State::Unread, {}, Tell::SessionUnread);
    default:
        return to(beside ? State::UnreadBesideSignIn : State::Unread);
    }
}

Step keychainAnswersAgain(State state)
{
    switch (state) {
    case State::Unread:
        return to(State::Reading, Ask::ReadStoredSession | Ask::RemoveDue);
    case State::UnreadBesideSignIn:
        return to(State::ReadingBesideSignIn, Ask::ReadStoredSession | Ask::RemoveDue);
    case State::SignedInNotKept:
        return stay(state, Ask::StoreSession | Ask::RemoveDue);
    default:
        return stay(state, Ask::RemoveDue);
    }
}

Step signInBegun(State state)
{
    switch (state) {
    case State::Reading:
        return to(State::ReadingBesideSignIn);
    case State::Unread:
        return to(State::UnreadBesideSignIn);
    case State::SignedOut:
        return to(State::SignedOutBesideSignIn);
    default:
        return stay(state);
    }
}

} // namespace

// Nothing is under way any more: the stored session is used as if no sign-in had begun.
Step SessionLife::signInEnded(State state)
{
    switch (state) {
    case State::ReadingBesideSignIn:
        return to(State::Reading);
    case State::HeldBesideSignIn:
        return { State::SignedIn, Stored::Taken, Ask::RemoveDue, Tell::SignedInWithStoredSession };
    case State::UnreadBesideSignIn:
        return to(State::Unread);
    case State::SignedOutBesideSignIn:
        return to(State::SignedOut);
    default:
        return stay(state);
    }
}

// Every pair not named below leaves the state as it is and asks and tells nothing: an answer about a stored session
// that a sign-in of this run has replaced, a sign-in's end while nothing waits on it, a keychain's answer about a
// session that has ended.
Step SessionLife::step(State state, Event event)
{
    if (state == State::Ended)
        return stay(state);
    switch (event) {
    case Event::StoredSessionGiven:
    case Event::NoStoredSession:
    case Event::StoredSessionUnavailable:
    case Event::OlderItemsUnavailable:
        return isReading(state) ? storedSessionAnswered(state, event) : stay(state);
    case Event::KeychainAnswersAgain:
        return keychainAnswersAgain(state);
    case Event::SignInBegun:
        return signInBegun(state);
    case Event::SignInGivenUp:
    case Event::SignInFailed:
        return signInEnded(state);
    case Event::SignInSucceeded:
        return to(State::SignedIn, Ask::StoreSession);
    case Event::SessionSaved:
        return isSignedIn(state) ? stay(state, Ask::StoreSession) : stay(state);
    case Event::SessionKept:
        return state == State::SignedInNotKept ? to(State::SignedIn, {}, Tell::SessionKeptAfterAll) : stay(state);
    case Event::SessionNotKept:
        return state == State::SignedIn ? to(State::SignedInNotKept, {}, Tell::SessionNotKept) : stay(state);
    case Event::SignOut:
        if (isSignedIn(state))
            return to(State::SignedOut, Ask::RemoveSession);
        // A stored session that waits for the next start is not this run's to end.
        return keepsStoredSession(state) || isReading(state) ? stay(state) : stay(state, Ask::RemoveSession);
    case Event::Exit:
        return to(State::Ended, Ask::FinishChanges);
    }
    return stay(state);
}

bool SessionLife::isReading(State state)
{
    return state == State::Reading || state == State::ReadingBesideSignIn;
}

bool SessionLife::isSignedIn(State state)
{
    return state == State::SignedIn || state == State::SignedInNotKept;
}

bool SessionLife::keepsStoredSession(State state)
{
    return state == State::HeldBesideSignIn || state == State::Unread || state == State::UnreadBesideSignIn;
}

bool SessionLife::isSignedOutForNow(State state)
{
    return keepsStoredSession(state) || state == State::SignedOutBesideSignIn;
}

const char* SessionLife::name(State state)
{
    switch (state) {
    case State::Reading:
        return "reading";
    case State::ReadingBesideSignIn:
        return "reading beside a sign-in";
    case State::HeldBesideSignIn:
        return "held beside a sign-in";
    case State::Unread:
        return "unread";
    case State::UnreadBesideSignIn:
        return "unread beside a sign-in";
    case State::SignedIn:
        return "signed in";
    case State::SignedInNotKept:
        return "signed in, not kept";
    case State::SignedOut:
        return "signed out";
    case State::SignedOutBesideSignIn:
        return "signed out beside a sign-in";
    case State::Ended:
        return "ended";
    }
    return "?";
}

const char* SessionLife::name(Event event)
{
    switch (event) {
    case Event::StoredSessionGiven:
        return "stored session given";
    case Event::NoStoredSession:
        return "no stored session";
    case Event::StoredSessionUnavailable:
        return "stored session unavailable";
    case Event::OlderItemsUnavailable:
        return "older items unavailable";
    case Event::KeychainAnswersAgain:
        return "keychain answers again";
    case Event::SignInBegun:
        return "sign-in begun";
    case Event::SignInGivenUp:
        return "sign-in given up";
    case Event::SignInFailed:
        return "sign-in failed";
    case Event::SignInSucceeded:
        return "sign-in succeeded";
    case Event::SessionSaved:
        return "session saved";
    case Event::SessionKept:
        return "session kept";
    case Event::SessionNotKept:
        return "session not kept";
    case Event::SignOut:
        return "sign-out";
    case Event::Exit:
        return "exit";
    }
    return "?";
}

} // namespace lantu
