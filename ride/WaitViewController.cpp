#include "ride/WaitViewController.h"

namespace lantu {

WaitViewController::WaitViewController(const QString& orderId, QWidget* parent)
    : BaseViewController(parent)
    , m_orderId(orderId)
{
}

} // namespace lantu
