#pragma once

#include <QLoggingCategory>

namespace lantu {

// The logging categories of the application core.
Q_DECLARE_LOGGING_CATEGORY(lcStore) // "lantu.store": the local store and its operations
Q_DECLARE_LOGGING_CATEGORY(lcChat) // "lantu.chat": sending the passenger's messages
Q_DECLARE_LOGGING_CATEGORY(lcApp) // "lantu.app": start-up, life cycle, the signed-in state and the push session
Q_DECLARE_LOGGING_CATEGORY(lcCrash) // "lantu.crash": the crash record and its upload

} // namespace lantu
