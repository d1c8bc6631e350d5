#pragma once

#include "foundation/ui/BaseViewController.h"
#include "foundation/ui/CnTextField.h"
#include "platform/views/AlertView.h"
#include "platform/views/TableView.h"
#include "platform/views/TableViewDataSource.h"
#include "platform/views/TableViewDelegate.h"

#include <QPointer>

namespace lantu {

// The passenger's account screen: the signed-in mobile number, from whose row the passenger signs out, and
// the nickname, changed in place with the keyboard's return key. The screen checks the typed name; the change
// itself is the signed-in session's, asked for through the application object (AppDelegate), and the
// sign-out is the application core's once VaRidoLogout is posted. Owned by the navigation controller that
// shows it; main thread.
class ProfileViewController final : public BaseViewController,
                                    public TableViewDataSource,
                                    public TableViewDelegate,
                                    public AlertViewDelegate
{
    Q_OBJECT
public:
    static inline const QString kPageName = QStringLiteral("NameViewController");
    static constexpr int kRowHeight = 44;

    explicit ProfileViewController(QWidget* parent = nullptr);

    // The city of the opener; the screen does not use it.
    void setCurrentCity(const QString& city) { m_currentCity = city; }
    QString currentCity() const { return m_currentCity; }

    TableView* tableView() const { return m_tableView; }
    CnTextField* nameTextField() const { return m_nameTextField; }
    // The sign-out alert while it is up.
    AlertView* logoutAlert() const { return m_logoutAlert; }

    bool textFieldShouldReturn();

    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    int tableViewNumberOfRowsInSection(TableView* tableView, int section) override;
    TableViewCell* tableViewCellForRowAtIndexPath(TableView* tableView, int row) override;
    qreal tableViewHeightForRowAtIndexPath(TableView* tableView, int row) override;
    void tableViewDidSelectRowAtIndexPath(TableView* tableView, int row) override;
    void alertViewClickedButtonAtIndex(AlertView* alertView, int buttonIndex) override;

protected:
    void viewDidLoad() override;

private:
    void buildTable();
    void makeNameField(QWidget* cell);
    void logOut();

    QString m_currentCity;
    QPointer<TableView> m_tableView;
    QPointer<CnTextField> m_nameTextField;
    QPointer<AlertView> m_logoutAlert;
};

} // namespace lantu
