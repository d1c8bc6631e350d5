#pragma once

#include "foundation/ui/BaseViewController.h"

namespace lantu {

// The invitation of address-book contacts, opened from the share panel. For now an empty screen with its
// title and back button. Presented by the home screen in a navigation controller of its own.
class ContactViewController final : public BaseViewController
{
    Q_OBJECT
public:
    explicit ContactViewController(QWidget* parent = nullptr);

protected:
    void viewDidLoad() override;
};

} // namespace lantu
