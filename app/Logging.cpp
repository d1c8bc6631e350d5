/*
 * Defines the storage of the five logging categories the application core's header declares.
 */
#include "app/Logging.h"

namespace lantu {

Q_LOGGING_CATEGORY(lcStore, "lantu.store")
Q_LOGGING_CATEGORY(lcChat, "lantu.chat")
Q_LOGGING_CATEGORY(lcApp, "lantu.app")
Q_LOGGING_CATEGORY(lcCrash, "lantu.crash")
Q_LOGGING_CATEGORY(lcPush, "lantu.push")

} // namespace lantu
