#include "app/ShareWord.h"

#include "foundation/CnHelper.h"

namespace lantu {

QString ShareWord::of(const QVariantMap& clientConfig)
{
    const QVariant word = clientConfig.value(QStringLiteral("shareword"));
    if (!CnHelper::isEmpty(word))
        return word.toString();
    return kBuiltInShareText + kSlogan;
}

} // namespace lantu
