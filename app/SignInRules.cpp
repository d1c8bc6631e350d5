/*
 * Holds the sign-in screen's rules as plain functions. Region codes and typed numbers become a
 * MobileCheck and its hint text, or the "code#number" text the service is sent. A failed request
 * becomes a Notice that says where its text shows. The choice goes first by network trouble, then
 * by the command that failed, then by the service's error code. Every text is passed through
 * Localization::text.
 */
#include "app/SignInRules.h"

#include "foundation/CnHelper.h"
#include "foundation/net/ServiceError.h"
#include "platform/Localization.h"

#include <QVariantMap>

namespace lantu {

namespace {

// Service error codes the code request and the sign-in answer with; the frozen account and the
// region format codes show the same text in both.
constexpr qint64 kFrozenAccount = 1008;
constexpr qint64 kNoSuchMobile = 1005;
constexpr qint64 kWrongRegionFormat = 1001;
constexpr qint64 kWrongCode = 1004;
constexpr qint64 kCodeNotAccepted = 1003;
constexpr qint64 kTooFrequent = 1007;

// Failure texts of the code request and the sign-in go to the shared toast over the window.
SignInRules::Notice windowNotice(const QString& text)
{
    return { SignInRules::Notice::Where::Window, text };
}

} // namespace

QVariantList SignInRules::regions()
{
    return {
        QVariantMap { { kRegionNameKey, mainlandName() }, { kRegionCodeKey, kMainlandCode } },
        QVariantMap { { kRegionNameKey, Localization::text("中国香港") }, { kRegionCodeKey, kHongKongCode } },
    };
}

QString SignInRules::mainlandName()
{
    return Localization::text("中国大陆");
}

SignInRules::MobileCheck SignInRules::checkMobile(const QString& regionCode, const QString& number)
{
    if (CnHelper::isEmpty(number))
        return MobileCheck::Empty;
    // Outside the mainland only the length counts: with kShortestForeignMobile at 7, "1234567" is
    // Ok and "123456" is TooShort.
    if (regionCode != kMainlandCode)
        return number.size() >= kShortestForeignMobile ? MobileCheck::Ok : MobileCheck::TooShort;
    return CnHelper::verifyMobile(number) ? MobileCheck::Ok : MobileCheck::NotMainlandMobile;
}

QString SignInRules::mobileCheckText(MobileCheck check)
{
    switch (check) {
    case MobileCheck::Ok:
        // Ok has no text and falls out of the switch to an empty string.
        break;
    case MobileCheck::Empty:
        return Localization::text("请输入手机号码");
    case MobileCheck::TooShort:
        return Localization::text("手机号码必须为7位以上");
    case MobileCheck::NotMainlandMobile:
        return Localization::text("请输入正确的11位手机号码");
    }
    return {};
}

QString SignInRules::mobileText(const QString& regionCode, const QString& number)
{
    // For example "852" and "1234567" give "852#1234567".
    return regionCode + QLatin1Char('#') + number;
}

SignInRules::Notice SignInRules::failureNotice(const Error& error)
{
    // Network trouble is checked before the command, so it shows the same screen toast whatever
    // request failed.
    if (ServiceError::isNetworkTrouble(error))
        return { Notice::Where::Screen, Localization::text("网络异常，请检查") };
    switch (ServiceError::failedCommand(error)) {
    case ServiceCommand::GetVerifyCode:
        return windowNotice(codeRequestFailureText(error.code));
    case ServiceCommand::StartUse:
        return windowNotice(signInFailureText(error.code));
    case ServiceCommand::GetAliWapLoginParam:
        return { Notice::Where::Screen, Localization::text("获取支付宝登录参数失败") };
    // Any other command's failure shows nothing.
    default:
        return {};
    }
}

SignInRules::Notice SignInRules::unusableAccountNotice()
{
    return windowNotice(Localization::text("登录失败，请重试"));
}

QString SignInRules::codeRequestFailureText(qint64 code)
{
    switch (code) {
    case kFrozenAccount:
        return Localization::text("您的账号已被冻结，禁止登录");
    case kNoSuchMobile:
        return Localization::text("该手机号码不存在");
    case kWrongRegionFormat:
        return Localization::text("手机号不符合所选区域号码格式");
    // Codes without a text of their own get the generic text for a failed submission of the
    // number.
    default:
        return Localization::text("提交手机号出错");
    }
}

QString SignInRules::signInFailureText(qint64 code)
{
    switch (code) {
    case kFrozenAccount:
        return Localization::text("您的账号已被冻结，禁止登录");
    case kWrongCode:
    case kCodeNotAccepted:
        return Localization::text("验证码错误，请重新输入");
    // The too-frequent code has a text only here; a code request answering with it gets the
    // generic text.
    case kTooFrequent:
        return Localization::text("获取验证码太频繁，请稍候再试");
    case kWrongRegionFormat:
        return Localization::text("手机号不符合所选区域号码格式");
    default:
        return Localization::text("登录失败，请重试");
    }
}

} // namespace lantu
