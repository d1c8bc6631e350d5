#include "foundation/SessionLife.h"

namespace lantu {

namespace {

using Session = SessionLife::Session;
using State = SessionLife::State;
using Event = SessionLife::Event;
using Step = SessionLife::Step;
using Stored = SessionLife::Stored;
using Ask = SessionLife::Ask;
using Effect = SessionLife::Effect;
using Tell = SessionLife::Tell;

Step stay(State state, SessionLife::Asks asks = {})
{
    return { state, Stored::Untouched, asks, {}, Tell::Nothing };
}

Step to(Session next, SessionLife::Asks asks = {}, Tell tell = Tell::Nothing)
{
    return { { next, false }, Stored::Untouched, asks, {}, tell };
}

Step takeStoredSession()
{
    return { { Session::SignedIn, false }, Stored::Taken, Ask::RemoveDue, {}, Tell::SignedInWithStoredSession };
}

Step start(Event event)
{
    if (event == Event::StartWithSessionStored)
        return to(Session::Reading, Ask::ReadStoredSession);
    return to(Session::SignedOut, Ask::RemoveDueWithoutPrompt);
}

// The keychain answered about the stored session (or the older items): at the start, or asked again once it had
// not given it. Asked again, it can still not give it: the session stays where it is.
Step storedSessionAnswered(State state, Event event)
{
    switch (event) {
    case Event::StoredSessionGiven:
    case Event::OlderSessionGiven:
        if (state.signInUnderWay)
            return { { Session::Held, true }, Stored::Held, {}, {}, Tell::Nothing };
        return takeStoredSession();
    case Event::NoStoredSession:
        return to(Session::SignedOut, Ask::RemoveSession | Ask::RemoveDue);
    case Event::NoOlderSession: {
        Step step = to(Session::SignedOut, Ask::RemoveSession | Ask::RemoveDue);
        step.effects = Effect::TakeOlderValues;
        return step;
    }
    case Event::StoredSessionUnavailable:
        return SessionLife::isReading(state) ? to(Session::Unread, {}, Tell::SessionUnread) : stay(state);
    default: {
        if (!SessionLife::isReading(state))
            return stay(state);
        // The older items are what a first start reads; that they could not be read tells nothing of a session.
        Step step = to(Session::Unread);
        step.effects = Effect::TakeOlderValues;
        return step;
    }
    }
}

Step keychainAnswersAgain(State state)
{
    switch (state.session) {
    case Session::Unread:
        return stay(state, Ask::ReadStoredSession | Ask::RemoveDue);
    case Session::SignedInNotKept:
        return stay(state, Ask::StoreSession | Ask::RemoveDue);
    default:
        return stay(state, Ask::RemoveDue);
    }
}

// The passenger learns once a run that the session is not kept; saved again and not kept again, it still is not.
Step sessionNotKept(State state)
{
    switch (state.session) {
    case Session::SignedIn:
        return to(Session::SignedInNotKept, {}, Tell::SessionNotKept);
    case Session::SignedInNotKept:
        return { state, Stored::Untouched, {}, {}, Tell::SessionNotKept };
    default:
        return stay(state);
    }
}

Step signOut(State state)
{
    if (SessionLife::isSignedIn(state))
        return to(Session::SignedOut, Ask::RemoveSession);
    // A stored session that waits for the next start (or is still being read) is not this run's to end.
    return state.session == Session::SignedOut ? stay(state, Ask::RemoveSession) : stay(state);
}

} // namespace

// Every pair not named leaves the session where it stands and asks and tells nothing: an answer about a stored
// session that is no longer awaited, a sign-in's end while nothing is held, a keychain's answer about a session
// that has ended.
Step SessionLife::sessionStep(State state, Event event)
{
    switch (event) {
    case Event::StartWithSessionStored:
    case Event::StartWithNothingStored:
        return start(event);
    case Event::StoredSessionGiven:
    case Event::NoStoredSession:
    case Event::StoredSessionUnavailable:
    case Event::OlderSessionGiven:
    case Event::NoOlderSession:
    case Event::OlderItemsUnavailable: {
        const bool awaited = isReading(state) || state.session == Session::Unread;
        return awaited ? storedSessionAnswered(state, event) : stay(state);
    }
    case Event::KeychainAnswersAgain:
        return keychainAnswersAgain(state);
    case Event::SignInBegun:
        return stay(state);
    case Event::SignInGivenUp:
    case Event::SignInFailed:
        // Nothing is under way any more: the stored session is used as if no sign-in had begun.
        return state.session == Session::Held ? takeStoredSession() : stay(state);
    case Event::SignInSucceeded:
        return to(Session::SignedIn, Ask::StoreSession);
    case Event::SessionSaved:
        return isSignedIn(state) ? stay(state, Ask::StoreSession) : stay(state);
    case Event::SessionKept:
        return state.session == Session::SignedInNotKept ? to(Session::SignedIn, {}, Tell::SessionKeptAfterAll)
                                                         : stay(state);
    case Event::SessionNotKept:
        return sessionNotKept(state);
    case Event::SignOut:
        return signOut(state);
    case Event::Exit:
        return to(Session::Ended, Ask::FinishChanges);
    }
    return stay(state);
}

bool SessionLife::signInUnderWayAfter(State state, Event event)
{
    switch (event) {
    case Event::SignInBegun:
        return true;
    case Event::SignInGivenUp:
    case Event::SignInFailed:
    case Event::SignInSucceeded:
    case Event::Exit:
        return false;
    default:
        return !isStart(event) && state.signInUnderWay;
    }
}

bool SessionLife::isStart(Event event)
{
    return event == Event::StartWithSessionStored || event == Event::StartWithNothingStored;
}

void SessionLife::addEntryAndExitEffects(State state, Event event, Step& step)
{
    const State next = step.next;
    if (event == Event::SignInSucceeded || isStart(event))
        step.effects |= Effect::EndSignIns;
    if (isReading(state) && !isReading(next) && !isSignedIn(next) && next.session != Session::Ended)
        step.effects |= Effect::ForgetIndex;
    // A sign-in that succeeds enters the signed-in state anew, perhaps with another passenger, and a start its state.
    const bool entered = next.session != state.session || event == Event::SignInSucceeded || isStart(event);
    if (entered && !isReading(next) && next.session != Session::Ended)
        step.effects |= Effect::PostPassengerChanged;
    const bool started = isStart(event) || isReading(state);
    if (started && !isReading(next))
        step.effects |= Effect::FinishLoading;
    if (isSignedIn(state) != isSignedIn(next) || event == Event::SignInSucceeded)
        step.effects |= Effect::NewSession;
}

SessionLife::Step SessionLife::step(State state, Event event)
{
    if (state.session == Session::Ended)
        return stay(state);
    Step step = sessionStep(state, event);
    step.next.signInUnderWay = signInUnderWayAfter(state, event);
    addEntryAndExitEffects(state, event, step);
    return step;
}

bool SessionLife::isSignedIn(State state)
{
    return state.session == Session::SignedIn || state.session == Session::SignedInNotKept;
}

bool SessionLife::keepsStoredSession(State state)
{
    return state.session == Session::Held || state.session == Session::Unread;
}

bool SessionLife::isSignedOutForNow(State state)
{
    return keepsStoredSession(state) || (state.session == Session::SignedOut && state.signInUnderWay);
}

const char* SessionLife::name(Session session)
{
    switch (session) {
    case Session::Reading:
        return "reading";
    case Session::Held:
        return "held";
    case Session::Unread:
        return "unread";
    case Session::SignedIn:
        return "signed in";
    case Session::SignedInNotKept:
        return "signed in, not kept";
    case Session::SignedOut:
        return "signed out";
    case Session::Ended:
        return "ended";
    }
    return "?";
}

QByteArray SessionLife::name(State state)
{
    QByteArray text(name(state.session));
    if (state.signInUnderWay)
        text += " beside a sign-in";
    return text;
}

const char* SessionLife::name(Event event)
{
    switch (event) {
    case Event::StartWithSessionStored:
        return "start with a session stored";
    case Event::StartWithNothingStored:
        return "start with nothing stored";
    case Event::StoredSessionGiven:
        return "stored session given";
    case Event::NoStoredSession:
        return "no stored session";
    case Event::StoredSessionUnavailable:
        return "stored session unavailable";
    case Event::OlderSessionGiven:
        return "older session given";
    case Event::NoOlderSession:
        return "no older session";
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
