#pragma once

#include "foundation/ui/BaseViewController.h"

namespace lantu {

// The order history list, opened from the right side menu. For now an empty screen with its title and
// back button; the list comes with the trip screens. Pushed by the home screen, owned by its navigation.
class HistoryViewController final : public BaseViewController
{
    Q_OBJECT
public:
    explicit HistoryViewController(QWidget* parent = nullptr);

protected:
    void viewDidLoad() override;
};

} // namespace lantu
