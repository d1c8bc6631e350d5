/*
 * Turns an update-check reply or error into what the about screen does. decide reads the "result"
 * object through UpdateNotice. failure maps the error's kind and code to a toast or an
 * invalid-session outcome.
 */
#include "promo/UpdateCheckRules.h"

#include "foundation/net/ServiceCommand.h"
#include "foundation/net/ServiceError.h"
#include "platform/Localization.h"

namespace lantu {

namespace {

// The service's answer that no newer version exists.
constexpr qint64 kNoNewVersion = 100;

} // namespace

UpdateCheckRules::Decision UpdateCheckRules::decide(const QVariantMap& reply, const QString& bundleVersion)
{
    const QVariant result = reply.value(QStringLiteral("result"));
    // A reply whose "result" is missing or not a map gives the default Nothing decision.
    if (result.typeId() != QMetaType::QVariantMap)
        return {};
    if (std::optional<UpdateNotice::Version> offered = UpdateNotice::versionOf(result, bundleVersion))
        return { Decision::Kind::Offer, std::move(*offered) };
    // With no offer, only the url is kept and the other version fields stay empty.
    return { Decision::Kind::UpToDate, { {}, UpdateNotice::fieldsOf(result).url, {} } };
}

UpdateCheckRules::Failure UpdateCheckRules::failure(const Error& error)
{
    switch (ServiceError::kind(error)) {
    case ServiceError::Kind::NetworkTrouble:
        return { Failure::Kind::Toast, Localization::text("网络异常，请检查") };
    case ServiceError::Kind::RejectedSession:
        return { Failure::Kind::InvalidToken, {} };
    default:
        break;
    }
    // Code 100 means up to date only on a check-update reply; the same code on another command
    // falls through to the generic failure toast.
    if (ServiceError::replyCommand(error) == ServiceCommand::CheckUpdate && error.code == kNoNewVersion)
        return { Failure::Kind::Toast, upToDateText() };
    return { Failure::Kind::Toast, Localization::text("检测新版本出错啦") };
}

QString UpdateCheckRules::upToDateText()
{
    return Localization::text("您已经是最新版本啦");
}

} // namespace lantu
