/*
 * Answers the account screen's two nickname questions from the shared account object and plain
 * string handling.
 */
#include "promo/ProfileRules.h"

#include "foundation/CnHelper.h"
#include "foundation/CnLoginInfo.h"

namespace lantu {

QString ProfileRules::shownName()
{
    CnLoginInfo* account = CnLoginInfo::instance();
    if (!account->tmpName().isEmpty())
        return account->tmpName();
    const std::optional<QVariantMap>& person = account->personInfo();
    // An absent person record gives an invalid QVariant, which CnHelper::isEmpty then judges like
    // any stored name.
    const QVariant name = person ? person->value(QStringLiteral("name")) : QVariant();
    return CnHelper::isEmpty(name) ? QString() : name.toString();
}

QString ProfileRules::withoutSpaces(const QString& text)
{
    QString stripped = text;
    // For example " a b\tc " becomes "ab\tc".
    stripped.remove(QChar(u' '));
    return stripped;
}

} // namespace lantu
