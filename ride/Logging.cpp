#include "ride/Logging.h"

namespace lantu {

Q_LOGGING_CATEGORY(lcHome, "lantu.home")

} // namespace lantu
