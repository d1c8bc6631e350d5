/*
 * Translates in the "Localizable" context; an untranslated key comes back as itself.
 */
#include "platform/Localization.h"

#include <QCoreApplication>

namespace lantu {

QString Localization::text(const char* key)
{
    return QCoreApplication::translate("Localizable", key);
}

} // namespace lantu
