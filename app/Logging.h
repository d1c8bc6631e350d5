#pragma once

#include <QLoggingCategory>

namespace lantu {

// The logging categories of the application core.
Q_DECLARE_LOGGING_CATEGORY(lcStore) // "lantu.store": the local store and its operations
Q_DECLARE_LOGGING_CATEGORY(lcChat) // "lantu.chat": sending the passenger's messages

} // namespace lantu
