#include "foundation/SessionLife.h"

#include <QTest>

using namespace lantu;

using Session = SessionLife::Session;
using State = SessionLife::State;
using Event = SessionLife::Event;
using Step = SessionLife::Step;
using Stored = SessionLife::Stored;
using Ask = SessionLife::Ask;
using Effect = SessionLife::Effect;
using Tell = SessionLife::Tell;

Q_DECLARE_METATYPE(lantu::SessionLife::State)

namespace {

const QList<Event> kStarts { Event::StartWithSessionStored, Event::StartWithNothingStored };
const QList<Event> kEvents = kStarts
    + QList<Event> { Event::StoredSessionGiven, Event::NoStoredSession, Event::StoredSessionUnavailable,
          Event::OlderSessionGiven, Event::NoOlderSession, Event::OlderItemsUnavailable, Event::KeychainAnswersAgain,
          Event::SignInBegun, Event::SignInGivenUp, Event::SignInFailed, Event::SignInSucceeded, Event::SessionSaved,
          Event::SessionKept, Event::SessionNotKept, Event::SignOut, Event::Exit };

// The account state's first state, before its start.
constexpr State kFirst { Session::SignedOut, false };

bool awaitsStoredSession(State state)
{
    return state.session == Session::Reading || state.session == Session::Unread;
}

// Every state a run can reach from its first state through any events in any order, starts included.
QList<State> reachableStates()
{
    QList<State> states { kFirst };
    for (qsizetype i = 0; i < states.size(); ++i) {
        for (const Event event : kEvents) {
            const State next = SessionLife::step(states.at(i), event).next;
            if (!states.contains(next))
                states.append(next);
        }
    }
    return states;
}

// Nothing happens: the state stays, nothing is asked, done or told.
bool changesNothing(State state, const Step& step)
{
    return step == Step { state, Stored::Untouched, {}, {}, Tell::Nothing };
}

QString describe(const Step& step)
{
    return QStringLiteral("%1, stored %2, asks 0x%3, effects 0x%4, tells %5")
        .arg(QString::fromLatin1(SessionLife::name(step.next)))
        .arg(int(step.stored))
        .arg(int(step.asks), 0, 16)
        .arg(int(step.effects), 0, 16)
        .arg(int(step.tell));
}

// Runs `check` for every reachable state with every event, naming the pair on failure.
template <typename Check> void forEveryPair(Check check)
{
    for (const State state : reachableStates()) {
        for (const Event event : kEvents) {
            const Step step = SessionLife::step(state, event);
            const QString pair = QStringLiteral("%1 + %2 -> %3")
                                     .arg(QString::fromLatin1(SessionLife::name(state)),
                                         QString::fromLatin1(SessionLife::name(event)), describe(step));
            if (!check(state, event, step))
                QFAIL(qPrintable(pair));
        }
    }
}

} // namespace

// The life is checked by what a wrong step would break, over every state a run can reach and every event, and over
// the runs from a start; which step a run takes where, and what its effects come to, is checked through the account
// state that carries it out (tst_cnlogininfo_life).
class TestSessionLife : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A stored session is taken only while the keychain's answer about it is awaited (at the start, or asked again)
    // with no sign-in of the passenger's own under way, or once the sign-in it was held beside ends without signing
    // in; held only while it is awaited beside a sign-in.
    void onlyTheReadingTakesOrHoldsAStoredSession()
    {
        forEveryPair([](State state, Event event, const Step& step) {
            switch (step.stored) {
            case Stored::Held:
                return awaitsStoredSession(state) && state.signInUnderWay && step.next.signInUnderWay;
            case Stored::Taken:
                return (awaitsStoredSession(state) && !state.signInUnderWay)
                    || (state.session == Session::Held
                        && (event == Event::SignInGivenUp || event == Event::SignInFailed));
            case Stored::Untouched:
                return true;
            }
            return false;
        });
    }

    // Beginning a sign-in changes only the sign-in's region; its end returns the state to its twin without a
    // sign-in under way, except a stored session held beside it, which is then taken.
    void aSignInUnderWayIsARegionOfItsOwn()
    {
        forEveryPair([](State state, Event event, const Step& step) {
            if (state.session == Session::Ended)
                return true;
            switch (event) {
            case Event::SignInBegun:
                return changesNothing({ state.session, true }, step);
            case Event::SignInGivenUp:
            case Event::SignInFailed:
                if (state.session == Session::Held) {
                    return step.next == State { Session::SignedIn, false } && step.stored == Stored::Taken
                        && step.tell == Tell::SignedInWithStoredSession;
                }
                return changesNothing({ state.session, false }, step);
            default:
                return true;
            }
        });
    }

    // A sign-in that succeeds signs its passenger in whatever came before and stores the session.
    void aSignInThatSucceedsSignsItsPassengerIn()
    {
        forEveryPair([](State state, Event event, const Step& step) {
            if (event != Event::SignInSucceeded || state.session == Session::Ended)
                return true;
            return step.next == State { Session::SignedIn, false } && step.asks == Ask::StoreSession;
        });
    }

    // A stored session this run leaves for the next start, or is still reading, is not this run's to end: only the
    // reading's answer that there is none, or the end of a session this run signed in with, removes a session.
    void onlyASessionThatEndedIsRemoved()
    {
        forEveryPair([](State state, Event event, const Step& step) {
            if (!step.asks.testFlag(Ask::RemoveSession))
                return true;
            if (awaitsStoredSession(state))
                return event == Event::NoStoredSession || event == Event::NoOlderSession;
            return event == Event::SignOut && (SessionLife::isSignedIn(state) || state.session == Session::SignedOut)
                && step.next.session == Session::SignedOut;
        });
    }

    // Over every sequence of events from a start: loading finishes once, at the step that ends the start's reading
    // (at the start itself when there is nothing to read, and at the exit when it comes first), and not again until
    // the next start, whatever the keychain answers later.
    void loadingFinishesOncePerStart()
    {
        struct Run
        {
            State state;
            bool loading = false;
            bool operator==(const Run&) const = default;
        };
        QList<Run> runs { { kFirst, false } };
        for (qsizetype i = 0; i < runs.size(); ++i) {
            for (const Event event : kEvents) {
                const Run run = runs.at(i);
                const Step step = SessionLife::step(run.state, event);
                const bool restarted = kStarts.contains(event) && run.state.session != Session::Ended;
                const bool loading = restarted || run.loading;
                const bool finishes = loading && !SessionLife::isReading(step.next);
                const QString pair = QStringLiteral("%1 (%2) + %3 -> %4")
                                         .arg(QString::fromLatin1(SessionLife::name(run.state)),
                                             run.loading ? "loading" : "not loading",
                                             QString::fromLatin1(SessionLife::name(event)), describe(step));
                QVERIFY2(step.effects.testFlag(Effect::FinishLoading) == finishes, qPrintable(pair));
                const Run next { step.next, loading && !finishes };
                if (!runs.contains(next))
                    runs.append(next);
            }
        }
    }

    // The exit ends every state, waiting for the keychain's changes, and tells nothing; once ended, nothing happens.
    void theExitEndsEveryState()
    {
        forEveryPair([](State state, Event event, const Step& step) {
            if (state.session == Session::Ended)
                return changesNothing(state, step);
            if (event != Event::Exit)
                return step.next.session != Session::Ended;
            return step.next == State { Session::Ended, false } && step.asks == Ask::FinishChanges
                && step.tell == Tell::Nothing && !step.effects.testFlag(Effect::PostPassengerChanged);
        });
    }

    // What the rest of the app reads of a state: the start's choice between the screens left as they are and the
    // signed-out home, and whether a stored session waits for the next start.
    void whatAStateMeans_data()
    {
        QTest::addColumn<State>("state");
        QTest::addColumn<QString>("meaning");
        const auto row = [](Session session, bool underWay, const char* meaning) {
            const State state { session, underWay };
            QTest::addRow("%s", SessionLife::name(state).constData()) << state << meaning;
        };
        row(Session::Reading, false, "reading");
        row(Session::Reading, true, "reading");
        row(Session::Held, true, "kept, for now");
        row(Session::Unread, false, "kept, for now");
        row(Session::Unread, true, "kept, for now");
        row(Session::SignedIn, false, "signed in");
        row(Session::SignedInNotKept, false, "signed in");
        row(Session::SignedOut, false, "");
        row(Session::SignedOut, true, "for now");
        row(Session::Ended, false, "");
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
