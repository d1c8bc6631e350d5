#pragma once

#include <QLoggingCategory>

namespace lantu {

// The logging categories of the application core.
Q_DECLARE_LOGGING_CATEGORY(lcStore) // "lantu.store": the local store and its operations
Q_DECLARE_LOGGING_CATEGORY(lcChat) // "lantu.chat": sending the passenger's messages
Q_DECLARE_LOGGING_CATEGORY(lcApp) // "lantu.app": start-up, life cycle and the signed-in state
Q_DECLARE_LOGGING_CATEGORY(lcCrash) // "lantu.crash": the crash record and its upload
Q_DECLARE_LOGGING_CATEGORY(lcPush) // "lantu.push": the push session, pushed events and their media

} // namespace lantu
