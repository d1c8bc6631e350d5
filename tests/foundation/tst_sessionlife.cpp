#include "foundation/SessionLife.h"

#include <QTest>

#include <map>

using namespace lantu;

using State = SessionLife::State;
using Event = SessionLife::Event;
using Step = SessionLife::Step;
using Stored = SessionLife::Stored;
using Ask = SessionLife::Ask;
using Tell = SessionLife::Tell;

Q_DECLARE_METATYPE(lantu::SessionLife::State)
Q_DECLARE_METATYPE(lantu::SessionLife::Event)
Q_DECLARE_METATYPE(lantu::SessionLife::Step)

namespace {

const QList<State> kStates { State::Reading, State::ReadingBesideSignIn, State::HeldBesideSignIn, State::Unread,
    State::UnreadBesideSignIn, State::SignedIn, State::SignedInNotKept, State::SignedOut, State::SignedOutBesideSignIn,
    State::Ended };
const QList<Event> kEvents { Event::StoredSessionGiven, Event::NoStoredSession, Event::StoredSessionUnavailable,
    Event::OlderItemsUnavailable, Event::KeychainAnswersAgain, Event::SignInBegun, Event::SignInGivenUp,
    Event::SignInFailed, Event::SignInSucceeded, Event::SessionSaved, Event::SessionKept, Event::SessionNotKept,
    Event::SignOut, Event::Exit };

constexpr SessionLife::Asks kNothingAsked {};
const SessionLife::Asks kReadAgain = Ask::ReadStoredSession | Ask::RemoveDue;
const SessionLife::Asks kStoreAgain = Ask::StoreSession | Ask::RemoveDue;
const SessionLife::Asks kEndHalfSession = Ask::RemoveSession | Ask::RemoveDue;

// The life as a passenger meets it, written out pair by pair: every pair not listed leaves the state as it is,
// asks the keychain nothing and tells nothing.
const std::map<std::pair<State, Event>, Step>& expectedSteps()
{
    static const std::map<std::pair<State, Event>, Step> steps {
        // At start, the keychain's answer about the stored session.
        { { State::Reading, Event::StoredSessionGiven },
            { State::SignedIn, Stored::Taken, Ask::RemoveDue, Tell::SignedInWithStoredSession } },
        { { State::Reading, Event::NoStoredSession },
            { State::SignedOut, Stored::Left, kEndHalfSession, Tell::Nothing } },
        { { State::Reading, Event::StoredSessionUnavailable },
            { State::Unread, Stored::Left, kNothingAsked, Tell::SessionUnread } },
        { { State::Reading, Event::OlderItemsUnavailable },
            { State::Unread, Stored::Left, kNothingAsked, Tell::Nothing } },
        { { State::Reading, Event::KeychainAnswersAgain },
            { State::Reading, Stored::Left, Ask::RemoveDue, Tell::Nothing } },
        { { State::Reading, Event::SignInBegun },
            { State::ReadingBesideSignIn, Stored::Left, kNothingAsked, Tell::Nothing } },
        { { State::Reading, Event::SignInSucceeded },
            { State::SignedIn, Stored::Left, Ask::StoreSession, Tell::Nothing } },
        // The same answers while the passenger's own sign-in is under way: the session is held, nobody signed in.
        { { State::ReadingBesideSignIn, Event::StoredSessionGiven },
            { State::HeldBesideSignIn, Stored::Held, kNothingAsked, Tell::Nothing } },
        { { State::ReadingBesideSignIn, Event::NoStoredSession },
            { State::SignedOutBesideSignIn, Stored::Left, kEndHalfSession, Tell::Nothing } },
        { { State::ReadingBesideSignIn, Event::StoredSessionUnavailable },
            { State::UnreadBesideSignIn, Stored::Left, kNothingAsked, Tell::SessionUnread } },
        { { State::ReadingBesideSignIn, Event::OlderItemsUnavailable },
            { State::UnreadBesideSignIn, Stored::Left, kNothingAsked, Tell::Nothing } },
        { { State::ReadingBesideSignIn, Event::KeychainAnswersAgain },
            { State::ReadingBesideSignIn, Stored::Left, Ask::RemoveDue, Tell::Nothing } },
        { { State::ReadingBesideSignIn, Event::SignInGivenUp },
            { State::Reading, Stored::Left, kNothingAsked, Tell::Nothing } },
        { { State::ReadingBesideSignIn, Event::SignInFailed },
            { State::Reading, Stored::Left, kNothingAsked, Tell::Nothing } },
        { { State::ReadingBesideSignIn, Event::SignInSucceeded },
            { State::SignedIn, Stored::Left, Ask::StoreSession, Tell::Nothing } },
        // A session held beside the sign-in is taken once nothing is under way any more.
        { { State::HeldBesideSignIn, Event::KeychainAnswersAgain },
            { State::HeldBesideSignIn, Stored::Left, Ask::RemoveDue, Tell::Nothing } },
        { { State::HeldBesideSignIn, Event::SignInGivenUp },
            { State::SignedIn, Stored::Taken, Ask::RemoveDue, Tell::SignedInWithStoredSession } },
        { { State::HeldBesideSignIn, Event::SignInFailed },
            { State::SignedIn, Stored::Taken, Ask::RemoveDue, Tell::SignedInWithStoredSession } },
        { { State::HeldBesideSignIn, Event::SignInSucceeded },
            { State::SignedIn, Stored::Left, Ask::StoreSession, Tell::Nothing } },
        // Unread: read again when the keyring answers late.
        { { State::Unread, Event::KeychainAnswersAgain }, { State::Reading, Stored::Left, kReadAgain, Tell::Nothing } },
        { { State::Unread, Event::SignInBegun },
            { State::UnreadBesideSignIn, Stored::Left, kNothingAsked, Tell::Nothing } },
        { { State::Unread, Event::SignInSucceeded },
            { State::SignedIn, Stored::Left, Ask::StoreSession, Tell::Nothing } },
        { { State::UnreadBesideSignIn, Event::KeychainAnswersAgain },
            { State::ReadingBesideSignIn, Stored::Left, kReadAgain, Tell::Nothing } },
        { { State::UnreadBesideSignIn, Event::SignInGivenUp },
            { State::Unread, Stored::Left, kNothingAsked, Tell::Nothing } },
        { { State::UnreadBesideSignIn, Event::SignInFailed },
            { State::Unread, Stored::Left, kNothingAsked, Tell::Nothing } },
        { { State::UnreadBesideSignIn, Event::SignInSucceeded },
            { State::SignedIn, Stored::Left, Ask::StoreSession, Tell::Nothing } },
        // Signed in: the session kept, or not, and kept after all.
        { { State::SignedIn, Event::KeychainAnswersAgain },
            { State::SignedIn, Stored::Left, Ask::RemoveDue, Tell::Nothing } },
        { { State::SignedIn, Event::SignInSucceeded },
            { State::SignedIn, Stored::Left, Ask::StoreSession, Tell::Nothing } },
        { { State::SignedIn, Event::SessionSaved },
            { State::SignedIn, Stored::Left, Ask::StoreSession, Tell::Nothing } },
        { { State::SignedIn, Event::SessionNotKept },
            { State::SignedInNotKept, Stored::Left, kNothingAsked, Tell::SessionNotKept } },
        { { State::SignedIn, Event::SignOut }, { State::SignedOut, Stored::Left, Ask::RemoveSession, Tell::Nothing } },
        { { State::SignedInNotKept, Event::KeychainAnswersAgain },
            { State::SignedInNotKept, Stored::Left, kStoreAgain, Tell::Nothing } },
        { { State::SignedInNotKept, Event::SignInSucceeded },
            { State::SignedIn, Stored::Left, Ask::StoreSession, Tell::Nothing } },
        { { State::SignedInNotKept, Event::SessionSaved },
            { State::SignedInNotKept, Stored::Left, Ask::StoreSession, Tell::Nothing } },
        { { State::SignedInNotKept, Event::SessionKept },
            { State::SignedIn, Stored::Left, kNothingAsked, Tell::SessionKeptAfterAll } },
        { { State::SignedInNotKept, Event::SignOut },
            { State::SignedOut, Stored::Left, Ask::RemoveSession, Tell::Nothing } },
        // Signed out with nothing stored.
        { { State::SignedOut, Event::KeychainAnswersAgain },
            { State::SignedOut, Stored::Left, Ask::RemoveDue, Tell::Nothing } },
        { { State::SignedOut, Event::SignInBegun },
            { State::SignedOutBesideSignIn, Stored::Left, kNothingAsked, Tell::Nothing } },
        { { State::SignedOut, Event::SignInSucceeded },
            { State::SignedIn, Stored::Left, Ask::StoreSession, Tell::Nothing } },
        { { State::SignedOut, Event::SignOut }, { State::SignedOut, Stored::Left, Ask::RemoveSession, Tell::Nothing } },
        { { State::SignedOutBesideSignIn, Event::KeychainAnswersAgain },
            { State::SignedOutBesideSignIn, Stored::Left, Ask::RemoveDue, Tell::Nothing } },
        { { State::SignedOutBesideSignIn, Event::SignInGivenUp },
            { State::SignedOut, Stored::Left, kNothingAsked, Tell::Nothing } },
        { { State::SignedOutBesideSignIn, Event::SignInFailed },
            { State::SignedOut, Stored::Left, kNothingAsked, Tell::Nothing } },
        { { State::SignedOutBesideSignIn, Event::SignInSucceeded },
            { State::SignedIn, Stored::Left, Ask::StoreSession, Tell::Nothing } },
        { { State::SignedOutBesideSignIn, Event::SignOut },
            { State::SignedOutBesideSignIn, Stored::Left, Ask::RemoveSession, Tell::Nothing } },
    };
    return steps;
}

// The exit waits for the keychain's changes from every state but the end; then nothing happens any more.
Step expectedStep(State state, Event event)
{
    if (state == State::Ended)
        return { state, Stored::Left, kNothingAsked, Tell::Nothing };
    if (event == Event::Exit)
        return { State::Ended, Stored::Left, Ask::FinishChanges, Tell::Nothing };
    const auto listed = expectedSteps().find({ state, event });
    if (listed != expectedSteps().end())
        return listed->second;
    return { state, Stored::Left, kNothingAsked, Tell::Nothing };
}

QString describe(const Step& step)
{
    return QStringLiteral("%1, stored %2, asks 0x%3, tells %4")
        .arg(QString::fromLatin1(SessionLife::name(step.next)))
        .arg(int(step.stored))
        .arg(int(step.asks), 0, 16)
        .arg(int(step.tell));
}

} // namespace

class TestSessionLife : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyStateWithEveryEvent_data()
    {
        QTest::addColumn<State>("state");
        QTest::addColumn<Event>("event");
        QTest::addColumn<Step>("expected");
        for (const State state : kStates) {
            for (const Event event : kEvents) {
                QTest::addRow("%s + %s", SessionLife::name(state), SessionLife::name(event))
                    << state << event << expectedStep(state, event);
            }
        }
    }

    // Each pair's next state, what becomes of the stored session, what is asked of the keychain and what the
    // passenger is told.
    void everyStateWithEveryEvent()
    {
        QFETCH(State, state);
        QFETCH(Event, event);
        QFETCH(Step, expected);
        QCOMPARE(describe(SessionLife::step(state, event)), describe(expected));
    }

    // What the rest of the app reads of a state: the start's choice between the screens left as they are and the
    // signed-out home, and whether a stored session waits for the next start.
    void whatAStateMeans_data()
    {
        QTest::addColumn<State>("state");
        QTest::addColumn<QString>("meaning");
        QTest::newRow("reading") << State::Reading << "reading";
        QTest::newRow("reading beside a sign-in") << State::ReadingBesideSignIn << "reading";
        QTest::newRow("held") << State::HeldBesideSignIn << "kept, for now";
        QTest::newRow("unread") << State::Unread << "kept, for now";
        QTest::newRow("unread beside a sign-in") << State::UnreadBesideSignIn << "kept, for now";
        QTest::newRow("signed in") << State::SignedIn << "signed in";
        QTest::newRow("signed in, not kept") << State::SignedInNotKept << "signed in";
        QTest::newRow("signed out") << State::SignedOut << "";
        QTest::newRow("signed out beside a sign-in") << State::SignedOutBesideSignIn << "for now";
        QTest::newRow("ended") << State::Ended << "";
    }

    void whatAStateMeans()
    {
        QFETCH(State, state);
        QStringList meaning;
        if (SessionLife::isReading(state))
            meaning << "reading";
        if (SessionLife::isSignedIn(state))
            meaning << "signed in";
        if (SessionLife::keepsStoredSession(state))
            meaning << "kept";
        if (SessionLife::isSignedOutForNow(state))
            meaning << "for now";
        QTEST(meaning.join(", "), "meaning");
    }
};

QTEST_GUILESS_MAIN(TestSessionLife)
#include "tst_sessionlife.moc"
