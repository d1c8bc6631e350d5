#include "Localization.h"

#include <QCoreApplication>

QString Localization::text(const char* key)
{
    return QCoreApplication::translate("Localizable", key);
}
