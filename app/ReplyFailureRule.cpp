/*
 * Sorts a failed reply: no details, or network trouble outside the order-state poll, is silent; a
 * rejected session is flagged; anything else goes to its command.
 */
#include "app/ReplyFailureRule.h"

#include "foundation/net/ServiceError.h"

namespace lantu {

ReplyFailureRule::Handling ReplyFailureRule::handlingOf(const Error& error)
{
    if (error.userInfo.isEmpty())
        return Handling::Silent;
    if (ServiceError::isNetworkTrouble(error) && ServiceError::replyCommand(error) != ServiceCommand::GetOrderInfo)
        return Handling::Silent;
    if (ServiceError::isRejectedSession(error))
        return Handling::RejectedSession;
    return Handling::ForCommand;
}

} // namespace lantu
