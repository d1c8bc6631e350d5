#pragma once

#include <QString>

namespace lantu {

// One rating per confirmation: the gate between the passenger's confirm taps and the send. It is closed
// from a confirm that sends or asks for the breach confirmation until the send's reply or error, or until
// the breach alert is answered with "取消"; while closed, confirm taps do nothing. Owned by the rating
// screen; main thread only.
class AppraiseConfirm final
{
public:
    enum class Step {
        TooLong, // the remark is over the limit: toast, nothing sent
        Ignored, // a send or its confirmation is under way
        AskBreach, // show the breach alert
        Send,
    };

    AppraiseConfirm() = default;

    Step confirm(const QString& cleanedRemark, int code);
    // The breach alert's answer (1 "确定"); true when the rating is to be sent.
    bool breachAnswered(int buttonIndex);
    // The send's reply or error arrived.
    void sendEnded() { m_busy = false; }
    bool isBusy() const { return m_busy; }

private:
    bool m_busy = false;
};

} // namespace lantu
