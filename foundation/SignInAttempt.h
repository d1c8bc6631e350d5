#pragma once

#include <QtGlobal>

namespace lantu {

// A sign-in screen's own sign-in, as the account state needs to know it: under way from the moment the passenger
// asks there for a code, until the screen closes, and while a sign-in it sent waits for its answer. A sign-in that
// succeeds ends every one under way (it tells the account state with its session). Each sign-in screen holds one for
// its life; main thread only.
class SignInAttempt final
{
public:
    SignInAttempt() = default;
    // The screen is gone: given up, unless it ended otherwise.
    ~SignInAttempt();
    Q_DISABLE_COPY_MOVE(SignInAttempt)

    // A code was asked for here (or the passenger was asked to go on here for one): under way until the screen
    // closes, whatever the code request's answer.
    void codeAsked();
    // A sign-in was sent: under way until answered.
    void sent();
    // The sign-in sent failed: answered without a session (refused, unusable) or not at all. It ends, as failed,
    // unless a code was asked here: then the passenger may type the code again.
    void failed();
    // The screen closed.
    void close();

private:
    void begin();

    quint64 m_ticket = 0;
    bool m_codeAsked = false;
};

} // namespace lantu
