#include "promo/UpdateCheckRules.h"

#include "foundation/net/ServiceCommand.h"
#include "foundation/net/ServiceError.h"
#include "platform/Localization.h"

#include <QUrl>

namespace lantu {

namespace {

// The service's answer that no newer version exists.
constexpr qint64 kNoNewVersion = 100;

// A text as it is, a number as its shortest text; anything else counts as missing.
QString textOf(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return value.toString();
    default:
        return {};
    }
}

} // namespace

UpdateCheckRules::Decision UpdateCheckRules::decide(const QVariantMap& reply, const QString& bundleVersion)
{
    const QVariant result = reply.value(QStringLiteral("result"));
    if (result.typeId() != QMetaType::QVariantMap)
        return {};
    const QVariantMap fields = result.toMap();
    Decision decision;
    decision.url = textOf(fields.value(QStringLiteral("url")));
    // A missing, null or empty "ver" says nothing new.
    const QString versionText = textOf(fields.value(QStringLiteral("ver")));
    if (versionText.isEmpty() || versionText == bundleVersion) {
        decision.kind = Decision::Kind::UpToDate;
        return decision;
    }
    decision.kind = Decision::Kind::Offer;
    decision.version = versionText;
    decision.description = textOf(fields.value(QStringLiteral("desc")));
    return decision;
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
    if (ServiceError::replyCommand(error) == ServiceCommand::CheckUpdate && error.code == kNoNewVersion)
        return { Failure::Kind::Toast, upToDateText() };
    return { Failure::Kind::Toast, Localization::text("检测新版本出错啦") };
}

bool UpdateCheckRules::isOpenableUrl(const QString& url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !parsed.host().isEmpty();
}

QString UpdateCheckRules::upToDateText()
{
    return Localization::text("您已经是最新版本啦");
}

QString UpdateCheckRules::offerTitle(const QString& version)
{
    return Localization::text("检测到新版本") + QLatin1Char(' ') + version;
}

QString UpdateCheckRules::offerMessage(const QString& description)
{
    return description + QStringLiteral("\n") + Localization::text("马上更新？");
}

} // namespace lantu
