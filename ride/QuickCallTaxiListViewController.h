#pragma once

#include "foundation/ui/BaseViewController.h"

namespace lantu {

// The list of the quick call's saved places, opened from the left side menu with the current city. For
// now an empty screen with its title and back button. Pushed by the home screen, owned by its navigation.
class QuickCallTaxiListViewController final : public BaseViewController
{
    Q_OBJECT
public:
    explicit QuickCallTaxiListViewController(QWidget* parent = nullptr);
    QString selCity() const { return m_selCity; }
    void setSelCity(const QString& city) { m_selCity = city; }

protected:
    void viewDidLoad() override;

private:
    QString m_selCity;
};

} // namespace lantu
