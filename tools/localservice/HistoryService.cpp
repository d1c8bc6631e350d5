/*
 * Answers the close, comment and cancel commands from the refusals and hold flags the test sets
 * per command. A refusal replaces the plain code 0, and the command's hold flag is copied onto
 * whichever reply is built.
 */
#include "tools/localservice/HistoryService.h"

namespace lantu {

void HistoryService::setRefusal(ServiceCommand cmd, const std::optional<Refusal>& refusal)
{
    if (refusal)
        m_refusals.insert(cmd, *refusal);
    else
        m_refusals.remove(cmd);
}

void HistoryService::setHeld(ServiceCommand cmd, bool held)
{
    m_held.insert(cmd, held);
}

std::optional<ScriptedReply> HistoryService::reply(const ReceivedRequest& request) const
{
    const ServiceCommand cmd = request.cmd;
    if (cmd != ServiceCommand::CloseOrder && cmd != ServiceCommand::CommentService
        && cmd != ServiceCommand::CancelOrder)
        return std::nullopt;
    const auto refusal = m_refusals.constFind(cmd);
    // Without a refusal or a hold, cancel returns nothing and is left to the services after this
    // one in LocalHttpService::commandReply; close and comment still get code 0.
    if (refusal == m_refusals.constEnd() && cmd == ServiceCommand::CancelOrder && !m_held.value(cmd))
        return std::nullopt;
    ScriptedReply reply = refusal == m_refusals.constEnd()
        ? ScriptedReply::code(cmd, 0)
        : ScriptedReply::code(cmd, refusal->code, refusal->msg.value_or(QString()),
            refusal->result.isValid() ? refusal->result : QVariantMap());
    reply.hold = m_held.value(cmd);
    return reply;
}

} // namespace lantu
