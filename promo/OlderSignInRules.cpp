/*
 * Holds the older sign-in screens' checks, request parameters, reply routing and messages, with no
 * widgets. Field checks return the first problem as localized text, or an empty string when all
 * pass. Failure mappers first try sharedNotice, then the service's error code, and otherwise fall
 * back to a generic toast.
 */
#include "promo/OlderSignInRules.h"

#include "foundation/CnHelper.h"
#include "foundation/net/ServiceError.h"
#include "platform/Localization.h"

namespace lantu {

namespace {

// These are service error codes compared with Error::code below; any code not listed gets the
// mapper's default message.
constexpr qint64 kWrongRegionFormat = 1001;
constexpr qint64 kWrongCode = 1004;
constexpr qint64 kNoSuchMobile = 1005;
constexpr qint64 kWrongPassword = 1006;
constexpr qint64 kTooFrequent = 1007;

using Notice = OlderSignInRules::Notice;

Notice toast(const char* text)
{
    // The text is localized at the moment the notice is built.
    return { Notice::Kind::Toast, Localization::text(text) };
}

// Network trouble and a frozen account read the same on every screen; nothing when the error is neither.
std::optional<Notice> sharedNotice(const Error& error)
{
    switch (ServiceError::kind(error)) {
    case ServiceError::Kind::NetworkTrouble:
        return toast("网络异常，请检查");
    case ServiceError::Kind::FrozenAccount:
        return Notice { Notice::Kind::FrozenAlert, OlderSignInRules::frozenText() };
    default:
        return std::nullopt;
    }
}

QString numberFieldsProblem(const QString& countryCode, const QString& number)
{
    // The first failure is returned, so an empty country code is reported even when the number is
    // also empty.
    if (CnHelper::isEmpty(countryCode))
        return Localization::text("请填写国家代码");
    if (CnHelper::isEmpty(number))
        return Localization::text("请输入手机号码");
    if (!CnHelper::verifyMobile(number))
        return Localization::text("请输入正确的11位手机号码");
    return {};
}

} // namespace

QString OlderSignInRules::numberProblem(bool agreed, const QString& countryCode, const QString& number)
{
    // Consent is checked before any field, so callers may pass empty fields when consent is
    // missing.
    if (!agreed)
        return Localization::text("请同意使用条款和隐私协议");
    return numberFieldsProblem(countryCode, number);
}

QString OlderSignInRules::passwordProblem(const QString& countryCode, const QString& number, const QString& password)
{
    // The password is checked only once the number fields pass.
    if (const QString problem = numberFieldsProblem(countryCode, number); !problem.isEmpty())
        return problem;
    if (CnHelper::isEmpty(password))
        return Localization::text("请输入密码");
    if (!CnHelper::verifyPassword(password))
        return Localization::text("密码格式错误，请输入6-12位的字母和数字");
    return {};
}

QVariantMap OlderSignInRules::verifyMobileParams(const QString& number, bool forgotten)
{
    // Starts from the device info and adds the number and type; insert replaces any device-info
    // key of the same name.
    QVariantMap params = CnHelper::deviceInfo();
    params.insert(QStringLiteral("mob"), number);
    params.insert(QStringLiteral("type"), forgotten ? kTypeForgotten : kTypeSignIn);
    return params;
}

OlderSignInRules::Route OlderSignInRules::routeAfterVerifyMobile(const QVariantMap& reply, bool forgotten)
{
    const QVariant result = reply.value(QStringLiteral("result"));
    // Only a numeric result counts: 1 or 1.0 means the number has a password, while "1" as text, 0
    // or a missing result does not.
    const bool numeric = result.typeId() == QMetaType::LongLong || result.typeId() == QMetaType::Int
        || result.typeId() == QMetaType::Double;
    const bool hasPassword = numeric && result.toDouble() == 1;
    if (hasPassword && !forgotten)
        return { true, {}, false };
    const QVariant msg = reply.value(QStringLiteral("msg"));
    // msg becomes the code only when it is a string, otherwise it is empty. needName is true
    // whenever the code screen is chosen outside the forgotten form.
    return { false, msg.typeId() == QMetaType::QString ? msg.toString() : QString(), !forgotten };
}

QString OlderSignInRules::resendTitle(int secondsLeft)
{
    // For 30 this gives the number 30 followed by the localized suffix.
    return QString::number(secondsLeft) + Localization::text("秒后重新获取");
}

QString OlderSignInRules::resendReadyTitle()
{
    return Localization::text("重新获取验证码");
}

QString OlderSignInRules::frozenText()
{
    return Localization::text("您的账号已被冻结，禁止登录");
}

Notice OlderSignInRules::numberFailure(const Error& error)
{
    if (const auto shared = sharedNotice(error))
        return *shared;
    // Only the unknown-number code has its own text; every other code reads as a failed number
    // submission.
    return error.code == kNoSuchMobile ? toast("该手机号码不存在") : toast("提交手机号出错");
}

Notice OlderSignInRules::passwordFailure(const Error& error)
{
    if (const auto shared = sharedNotice(error))
        return *shared;
    switch (error.code) {
    case kWrongPassword:
        return toast("密码错误，请检查");
    case kNoSuchMobile:
        return toast("该手机号码不存在");
    case kWrongRegionFormat:
        return toast("手机号不符合所选区域号码格式");
    default:
        return toast("登录失败，请重试");
    }
}

Notice OlderSignInRules::codeFailure(const Error& error)
{
    if (const auto shared = sharedNotice(error))
        return *shared;
    switch (error.code) {
    case kWrongCode:
        return toast("验证码错误，请重新输入");
    case kTooFrequent:
        return toast("获取验证码太频繁，请稍候再试");
    default:
        return toast("验证失败，请重试");
    }
}

Notice OlderSignInRules::resendFailure(const Error& error)
{
    // Only network trouble is singled out; a frozen account or any code gets the resend error,
    // since sharedNotice is not used here.
    if (ServiceError::isNetworkTrouble(error))
        return toast("网络异常，请检查");
    return toast("获取验证码出错");
}

} // namespace lantu
