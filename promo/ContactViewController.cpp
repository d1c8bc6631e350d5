/*
 * The screen that lists the address book, lets the user choose contacts and sends them the
 * invitation. viewDidLoad builds the views and then asks for address-book access; once it is
 * granted, ContactList loads and the model shows either the whole list or the search results. A
 * tap goes from the list view to ContactTableCell and then to this screen as its delegate, which
 * changes ContactInvitation. The submit button prepares a request and sends it through the network
 * engine. The answer is matched by m_shareTag and ends the invitation with replyReceived or
 * failed, while a progress window covers the screen and leaving is blocked.
 */
#include "promo/ContactViewController.h"

#include "app/AppDelegate.h"
#include "foundation/net/CnNetworkEngine.h"
#include "foundation/net/ServiceCommand.h"
#include "foundation/ui/CnHelperViews.h"
#include "foundation/ui/CnToastView.h"
#include "foundation/ui/ProgressHudAdditions.h"
#include "platform/AddressBook.h"
#include "platform/Localization.h"
#include "platform/views/Button.h"
#include "platform/views/Font.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/ProgressHud.h"
#include "platform/views/Screen.h"
#include "promo/ContactTableCell.h"
#include "promo/ContactTableModel.h"

#include <QLineEdit>
#include <QListView>
#include <QLocale>

namespace lantu {

namespace {

constexpr int kHeaderHeight = 45;
constexpr int kBottomHeight = 59;
// The table ends this far above the screen's bottom (bars and the bottom bar included).
constexpr int kTableBottomGap = 123;

} // namespace

ContactViewController::ContactViewController(QWidget* parent)
    : BaseViewController(parent)
    , m_localeName(QLocale::system().name())
{
}

ContactViewController::~ContactViewController() = default;

void ContactViewController::viewDidLoad()
{
    // The base class runs first so that view() exists for the widgets built below.
    BaseViewController::viewDidLoad();
    setTitleText(Localization::text("通讯录"));
    setBackButtonItemAction(Localization::text("返回"), [this] { onBackAction(); });
    initViews();
    // Runs after initViews because the access callback uses m_model and m_searchBar.
    initContactData();
}

void ContactViewController::initViews()
{
    const QRect screen = Screen::bounds();
    m_model = new ContactTableModel(this);
    m_cell = new ContactTableCell(*m_model, m_invitation, this);
    // The screen is the cell's delegate, so toggled check marks reach m_invitation through
    // selectContactWithPerson and deselectContactWithPerson.
    m_cell->setDelegate(this);
    m_contactTable = new QListView(view());
    // The table fills the space between the header and the bottom bar: on a 480-high screen it
    // spans 480 - 123 - 45 = 312 points, from y 45 to 357, where buildBottom places the bottom
    // bar.
    m_contactTable->setGeometry(0, kHeaderHeight, screen.width(), screen.height() - kTableBottomGap - kHeaderHeight);
    m_contactTable->setFrameShape(QFrame::NoFrame);
    // The check marks in m_invitation are the only selection; Qt's own selection stays off.
    m_contactTable->setSelectionMode(QAbstractItemView::NoSelection);
    m_contactTable->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_contactTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_contactTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_contactTable->setUniformItemSizes(true);
    m_contactTable->setFocusPolicy(Qt::NoFocus);
    m_contactTable->setItemDelegate(m_cell);
    m_contactTable->setModel(m_model);
    connect(m_contactTable, &QListView::clicked, this, [this](const QModelIndex& index) {
        m_cell->setSelection(index.row());
        // A choice doesn't reset the model, so the viewport is repainted to redraw the check
        // marks.
        m_contactTable->viewport()->update();
    });
    buildHeader();
    buildBottom();
}

// The search field over the header picture, above the list.
void ContactViewController::buildHeader()
{
    const int width = Screen::bounds().width();
    auto* header = new ImageView(CnHelperViews::resizeSourceWithImageNameWithInsets(
                                     QStringLiteral("contact_search_bg"), Image::edgeInsets(0, 3, 0, 3)),
        view());
    header->setGeometry(0, 0, width, kHeaderHeight);
    m_searchBar = new QLineEdit(view());
    // Inset within the 45-point header: 9 points from its top and 27 high.
    m_searchBar->setGeometry(8, 5 + 4, width - 16, 35 - 8);
    m_searchBar->setFont(Font::systemFontOfSize(14));
    m_searchBar->setClearButtonEnabled(true);
    m_searchBar->setStyleSheet(QStringLiteral(
        "QLineEdit { background: white; border: 1px solid #b8b8b8; border-radius: 13px; padding: 0 10px; }"));
    // Each keystroke filters the list again.
    connect(m_searchBar, &QLineEdit::textChanged, this, &ContactViewController::filterContentForSearchText);
    connect(m_searchBar, &QLineEdit::returnPressed, this, &ContactViewController::searchBarSearchButtonClicked);
}

void ContactViewController::buildBottom()
{
    const QRect screen = Screen::bounds();
    // On a 480-high screen the 59-point bar spans y 357 to 416.
    const int top = screen.height() - kTableBottomGap;
    m_bottomBackground = new ImageView(
        CnHelperViews::resizeSourceWithImageNameWithInsets(QStringLiteral("contact_bg"), Image::edgeInsets(0, 4, 0, 4)),
        view());
    m_bottomBackground->setGeometry(0, top, screen.width(), kBottomHeight);
    m_submitBtn = new Button(view());
    m_submitBtn->setGeometry(35, top + 11, 250, 37);
    const QMarginsF caps = Image::edgeInsets(0, 6, 0, 6);
    m_submitBtn->setBackgroundImage(
        CnHelperViews::resizeSourceWithImageNameWithInsets(QStringLiteral("contact_submit_btn"), caps),
        Button::State::Normal);
    m_submitBtn->setBackgroundImage(
        CnHelperViews::resizeSourceWithImageNameWithInsets(QStringLiteral("contact_submit_btn_press"), caps),
        Button::State::Highlighted);
    m_submitBtn->titleLabel()->setFont(Font::systemFontOfSize(18));
    m_submitBtn->setTitleColor(Qt::black, Button::State::Normal);
    m_submitBtn->setTitle(Localization::text("邀请好友"), Button::State::Normal);
    connect(m_submitBtn, &Button::clicked, this, &ContactViewController::postInvitedFriends);
}

// The book answers later; the screen is usable meanwhile and lists nothing after a refusal.
void ContactViewController::initContactData()
{
    AddressBook::sharedInstance()->requestAccess(this, [this](bool granted) {
        if (!granted)
            return;
        m_contacts.load(AddressBook::sharedInstance()->people(), m_localeName);
        // Applies any text typed while access was pending, so the list matches the search field.
        filterContentForSearchText(m_searchBar ? m_searchBar->text() : QString());
    });
}

bool ContactViewController::isSearching() const
{
    return m_searchBar && !m_searchBar->text().isEmpty();
}

void ContactViewController::filterContentForSearchText(const QString& searchText)
{
    // An empty text shows the whole list without filtering.
    if (searchText.isEmpty()) {
        m_model->setContacts(m_contacts.listContent());
        return;
    }
    m_contacts.filterContentForSearchText(searchText);
    m_model->setContacts(m_contacts.filteredListContent());
}

// Return ends the search and shows the whole list again; the choices stay.
void ContactViewController::searchBarSearchButtonClicked()
{
    // clear() emits textChanged with an empty text, which resets the model to the whole list
    // through filterContentForSearchText.
    m_searchBar->clear();
    m_searchBar->clearFocus();
    reloadTable();
}

void ContactViewController::reloadTable()
{
    m_contactTable->viewport()->update();
}

void ContactViewController::selectContactWithPerson(const TKAddressBook& person)
{
    m_invitation.selectContactWithPerson(person);
}

void ContactViewController::deselectContactWithPerson(const TKAddressBook& person)
{
    m_invitation.deselectContactWithPerson(person);
}

void ContactViewController::postInvitedFriends()
{
    // Only one invitation at a time, so m_shareTag tracks a single request.
    if (m_invitation.isPending())
        return;
    const AppDelegate* app = AppDelegate::sharedDelegate();
    const std::optional<ContactInvitation::Request> request
        = m_invitation.prepare(app ? app->clientConfig() : QVariantMap());
    // Nothing is chosen: a toast, and nothing is sent.
    if (!request) {
        CnToastView::toastInViewWithText(view(), Localization::text("请先选择好友"));
        return;
    }
    ProgressHudAdditions::showHUDAddedToWithTextAnimated(view(), Localization::text("正在分享给好友，请稍候"), true);
    m_shareTag
        = CnNetworkEngine::sharedInstance()->contactShareWithTextDelegate(request->numbers, request->content, this);
}

void ContactViewController::cnNetworkEngineDataReceivedTag(
    CnNetworkEngine* engine, const QVariantMap& data, CnAPIRequest* tag)
{
    Q_UNUSED(engine)
    if (!tag || tag != m_shareTag)
        return;
    // Cleared at once, so a second callback with the same tag is ignored.
    m_shareTag = nullptr;
    ProgressHud::hideHUDForViewAnimated(view(), true);
    // An answer to another command says nothing about the invitation: the choices stay for another try.
    if (commandOf(data) != ServiceCommand::ContactShare) {
        m_invitation.failed();
        return;
    }
    // The sent contacts become invited, leave the selection and are stored.
    m_invitation.replyReceived();
    CnToastView::toastInViewWithText(view(), Localization::text("分享成功"));
    // Repaints so those rows show "已邀请".
    reloadTable();
}

void ContactViewController::cnNetworkEngineErrorTag(CnNetworkEngine* engine, const Error& error, CnAPIRequest* tag)
{
    Q_UNUSED(engine)
    if (!tag || tag != m_shareTag)
        return;
    m_shareTag = nullptr;
    ProgressHud::hideHUDForViewAnimated(view(), true);
    // The pending request is dropped but the selection is kept, so the user can press the button
    // again.
    m_invitation.failed();
    switch (ContactInvitation::failure(error)) {
    case ContactInvitation::Failure::NetworkToast:
        CnToastView::toastInViewWithText(view(), Localization::text("网络异常，请检查"));
        break;
    case ContactInvitation::Failure::ShareFailedToast:
        CnToastView::toastInViewWithText(view(), Localization::text("分享失败，请重试"));
        break;
    case ContactInvitation::Failure::None:
        break;
    }
}

// An invitation on its way keeps the screen, so its reply is recorded.
void ContactViewController::onBackAction()
{
    // Leaving is also refused while the progress window shows.
    if (m_invitation.isPending() || ProgressHudAdditions::HUDisShowing(view()))
        return;
    dismissViewControllerAnimatedCompletion(true);
}

} // namespace lantu
