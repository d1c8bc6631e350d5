#include "app/Logging.h"

namespace lantu {

Q_LOGGING_CATEGORY(lcStore, "lantu.store")
Q_LOGGING_CATEGORY(lcChat, "lantu.chat")

} // namespace lantu
