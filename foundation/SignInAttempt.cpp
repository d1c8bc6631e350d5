#include "foundation/SignInAttempt.h"

#include "foundation/CnLoginInfo.h"

#include <utility>

namespace lantu {

SignInAttempt::~SignInAttempt()
{
    close();
}

void SignInAttempt::codeAsked()
{
    m_codeAsked = true;
    begin();
}

void SignInAttempt::sent()
{
    begin();
}

void SignInAttempt::failed()
{
    if (m_codeAsked || m_ticket == 0)
        return;
    CnLoginInfo::instance()->endSignIn(std::exchange(m_ticket, 0), CnLoginInfo::SignInEnd::Failed);
}

void SignInAttempt::close()
{
    m_codeAsked = false;
    if (m_ticket != 0)
        CnLoginInfo::instance()->endSignIn(std::exchange(m_ticket, 0), CnLoginInfo::SignInEnd::GivenUp);
}

// One ticket for the screen, whatever it sends meanwhile; one that ended (by a sign-in's success, say) is replaced.
void SignInAttempt::begin()
{
    CnLoginInfo* account = CnLoginInfo::instance();
    if (m_ticket != 0 && account->isSignInUnderWay(m_ticket))
        return;
    m_ticket = account->beginSignIn();
}

} // namespace lantu
