/*
 * Checks a nickname in order, empty first and then a length outside 2 to 16 UTF-16 units, and
 * picks the text for a failed request, with network trouble taking precedence over the
 * refused-name code.
 */
#include "app/NicknameRule.h"

#include "foundation/net/ServiceError.h"
#include "platform/Localization.h"

namespace lantu {

QString NicknameRule::problem(const QString& name)
{
    if (name.isEmpty())
        return Localization::text("昵称未填写，请补充完整");
    if (name.size() < kShortest || name.size() > kLongest)
        return Localization::text("请输入2-16位字符");
    return {};
}

QString NicknameRule::failureText(const Error& error)
{
    if (ServiceError::isNetworkTrouble(error))
        return Localization::text("网络异常，请检查");
    if (error.code == kNameNotAllowed)
        return Localization::text("不允许设置该昵称");
    return Localization::text("设置姓名失败");
}

} // namespace lantu
