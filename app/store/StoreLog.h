/*
 * Declares the lcStore logging category for the store's messages.
 */
#pragma once

#include <QLoggingCategory>

namespace lantu {

Q_DECLARE_LOGGING_CATEGORY(lcStore)

} // namespace lantu
