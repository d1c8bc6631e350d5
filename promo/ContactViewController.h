#pragma once

#include "foundation/net/CnAPIRequest.h"
#include "foundation/ui/BaseViewController.h"
#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "promo/ContactInvitation.h"
#include "promo/ContactList.h"
#include "promo/ContactTableCellDelegate.h"

#include <QLineEdit>
#include <QListView>
#include <QPointer>

namespace lantu {

class ContactTableCell;
class ContactTableModel;

// The invitation of address-book contacts: every contact with a Chinese mobile number, a search by name,
// check marks for the contacts to invite and "邀请好友", which has the service send them the share text
// (command 50320). Contacts invited before show "已邀请" on every later visit. The book is read once,
// after the address book has granted access (a refusal leaves the list empty). While the invitation is
// on its way a HUD covers the screen and back is ignored, so its reply is always recorded. Presented
// modally in a navigation controller of its own, which owns it; main thread.
class ContactViewController final : public BaseViewController, public ContactTableCellDelegate
{
    Q_OBJECT
public:
    explicit ContactViewController(QWidget* parent = nullptr);
    ~ContactViewController() override;

    // The alphabetic index's locale; the system's unless set before the screen loads.
    void setLocaleName(const QString& localeName) { m_localeName = localeName; }

    QListView* contactTable() const { return m_contactTable; }
    QLineEdit* searchBar() const { return m_searchBar; }
    Button* submitBtn() const { return m_submitBtn; }
    ContactTableModel* tableModel() const { return m_model; }
    ContactTableCell* tableCell() const { return m_cell; }
    const ContactList& contacts() const { return m_contacts; }
    const ContactInvitation& invitation() const { return m_invitation; }
    bool isSearching() const;

    void initContactData();
    void filterContentForSearchText(const QString& searchText);
    void searchBarSearchButtonClicked();
    void postInvitedFriends();
    void onBackAction();

    void selectContactWithPerson(const TKAddressBook& person) override;
    void deselectContactWithPerson(const TKAddressBook& person) override;
    void cnNetworkEngineDataReceivedTag(CnNetworkEngine* engine, const QVariantMap& data, CnAPIRequest* tag) override;
    void cnNetworkEngineErrorTag(CnNetworkEngine* engine, const Error& error, CnAPIRequest* tag) override;

protected:
    void viewDidLoad() override;

private:
    void initViews();
    void buildHeader();
    void buildBottom();
    void reloadTable();

    QString m_localeName;
    ContactList m_contacts;
    ContactInvitation m_invitation;
    QPointer<CnAPIRequest> m_shareTag;
    ContactTableModel* m_model = nullptr;
    ContactTableCell* m_cell = nullptr;
    QPointer<QListView> m_contactTable;
    QPointer<QLineEdit> m_searchBar;
    QPointer<ImageView> m_bottomBackground;
    QPointer<Button> m_submitBtn;
};

} // namespace lantu
