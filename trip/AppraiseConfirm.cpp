#include "trip/AppraiseConfirm.h"

#include "trip/AppraiseRules.h"

namespace lantu {

AppraiseConfirm::Step AppraiseConfirm::confirm(const QString& cleanedRemark, int code)
{
    if (AppraiseRules::isTooLong(cleanedRemark))
        return Step::TooLong;
    if (m_busy)
        return Step::Ignored;
    m_busy = true;
    return AppraiseRules::needsBreachConfirmation(code) ? Step::AskBreach : Step::Send;
}

bool AppraiseConfirm::breachAnswered(int buttonIndex)
{
    // The gate stays closed while the confirmed rating is on its way; only "取消" opens it again.
    if (buttonIndex == 1)
        return true;
    m_busy = false;
    return false;
}

} // namespace lantu
