/*
 * Builds and drives the chat message list. The fetched-results controller is created once per
 * order and wrapped in ChatListModel, and ChatItemDelegate draws its rows inside a holder widget.
 * The holder moves between a lowered frame (m_tableOrigFrame) and a raised frame
 * (m_tableRaisedFrame), which are equal for assistant conversations. Raising and lowering, and the
 * keyboard appearing and disappearing, all assign the same m_holderAnimation handle. A repeating
 * pulse timer redraws the visible rows while any of them is pending or playing, and it is
 * rechecked after content changes and after scrolling.
 */
#include "trip/ChatMainViewController.h"

#include "app/Logging.h"
#include "app/StoreOperations.h"
#include "app/store/ChatMessage.h"
#include "app/store/FetchedResultsController.h"
#include "platform/views/Button.h"
#include "trip/ChatControlView.h"
#include "trip/ChatItemDelegate.h"
#include "trip/ChatListModel.h"
#include "trip/ChatTableView.h"

#include <QListView>
#include <QPushButton>
#include <QScrollBar>

namespace lantu {

namespace {

// Blends each edge linearly and rounds the result. For example, at p 0.5 an x moving from 0 to 61
// gives lround(30.5) = 31.
QRect interpolated(const QRect& from, const QRect& to, qreal p)
{
    const auto mix = [p](int a, int b) { return int(std::lround(a + (b - a) * p)); };
    return { mix(from.x(), to.x()), mix(from.y(), to.y()), mix(from.width(), to.width()),
        mix(from.height(), to.height()) };
}

} // namespace

FetchedResultsController* ChatMainViewController::fetchData()
{
    // Creates the controller only once, and only when a store and an order exist. Otherwise it
    // returns the existing controller, which may be null.
    if (m_fetchedResultsController || !m_services.store || !m_histroyListItem)
        return m_fetchedResultsController;
    m_fetchedResultsController = new FetchedResultsController(
        m_services.store->managedObjectContext(), ChatMessage::conversationRequest(m_histroyListItem), this);
    // A failed fetch is only logged; the controller is still returned and used.
    const Error error = m_fetchedResultsController->performFetch();
    if (!error.isNull())
        qCWarning(lcChat) << "Error fetching messages:" << error.description();
    return m_fetchedResultsController;
}

void ChatMainViewController::buildTable(int width, int height)
{
    m_tableHolder = new QWidget(this);
    m_tableHolder->setAttribute(Qt::WA_StyledBackground);
    QRect tableFrame;
    if (m_isAssistant) {
        // For an assistant, both frames and the list fill the height minus 107 px. The holder
        // therefore never moves, and isTableRaised stays false.
        m_tableOrigFrame = m_tableRaisedFrame = QRect(0, 0, width, height - 107);
        tableFrame = QRect(0, 0, width, height - 107);
    } else {
        // For a driver, the lowered holder starts 107 px above the bottom, so only that strip
        // shows, and the raised holder starts at y 61. The list starts 35 px down, under the
        // pull-down strip. With height 480, the holder is 312 px high in both frames and the list
        // is 291 px high.
        m_tableOrigFrame = QRect(0, height - 107, width, height - 168);
        m_tableRaisedFrame = QRect(0, 61, width, height - 168);
        tableFrame = QRect(0, 35, width, height - 189);
        m_tableHolder->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 196);"));
    }
    m_tableHolder->setGeometry(m_tableOrigFrame);

    // Must run before the model is built, because the model takes the controller pointer as it
    // stands now.
    fetchData();
    m_model = new ChatListModel(m_fetchedResultsController, m_measurer, this);
    m_model->setContentWidth(width);
    connect(m_model, &ChatListModel::contentDidChange, this, &ChatMainViewController::contentDidChange);
    m_itemDelegate = new ChatItemDelegate(*m_model, m_measurer, this);
    m_itemDelegate->setIsAssistant(m_isAssistant);
    m_itemDelegate->setClock([] { return Scheduler::instance()->monotonicNow(); });
    connect(m_itemDelegate, &ChatItemDelegate::clickForResend, this, &ChatMainViewController::clickForResend);
    connect(m_itemDelegate, &ChatItemDelegate::clickForAudioPlayAtIndex, this,
        &ChatMainViewController::clickForAudioPlayAtIndex);
    connect(
        m_itemDelegate, &ChatItemDelegate::clickForPhotoAtIndex, this, &ChatMainViewController::clickForPhotoAtIndex);
    connect(m_itemDelegate, &ChatItemDelegate::clickForGPSAtIndex, this, &ChatMainViewController::clickForGPSAtIndex);
    connect(m_itemDelegate, &ChatItemDelegate::actionDidClickedAtCellIndex, this,
        &ChatMainViewController::actionDidClickedAtCellIndex);

    m_chatTable = new ChatTableView(m_tableHolder);
    m_chatTable->setGeometry(tableFrame);
    m_chatTable->setFrameShape(QFrame::NoFrame);
    m_chatTable->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    m_chatTable->viewport()->setAutoFillBackground(false);
    m_chatTable->setSelectionMode(QAbstractItemView::NoSelection);
    m_chatTable->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_chatTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chatTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chatTable->setFocusPolicy(Qt::NoFocus);
    m_chatTable->setItemDelegate(m_itemDelegate);
    m_chatTable->setModel(m_model);
    m_chatTable->verticalScrollBar()->setSingleStep(20);
    // Scrolling changes which rows are visible, so the need for the pulse clock is checked again.
    connect(m_chatTable->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { updatePulseClock(); });
    if (!m_isAssistant)
        buildDriverStrip();
}

void ChatMainViewController::buildDriverStrip()
{
    m_hideTablePannel = new Button(m_tableHolder);
    // A 23 px strip across the top, with a 60x52 icon button at x 130 over it; both lower the
    // list. They are raised so they stay above the list created earlier.
    m_hideTablePannel->setGeometry(0, 0, 320, 23);
    m_hideTablePannel->setBackgroundImage(
        Image::named(QStringLiteral("pull-down_line.png")).resizableImageWithCapInsets(QMarginsF(0, 0, 0, 0)),
        Button::State::Normal);
    connect(m_hideTablePannel, &Button::clicked, this, [this] { hideChatTable(); });
    m_hideTableBtn = new Button(m_tableHolder);
    m_hideTableBtn->setGeometry(130, 0, 60, 52);
    m_hideTableBtn->setImage(Image::named(QStringLiteral("pull-down_icon_normal.png")), Button::State::Normal);
    m_hideTableBtn->setImage(Image::named(QStringLiteral("pull-down_icon_press.png")), Button::State::Highlighted);
    connect(m_hideTableBtn, &Button::clicked, this, [this] { hideChatTable(); });
    m_hideTablePannel->raise();
    m_hideTableBtn->raise();
}

bool ChatMainViewController::isTableRaised() const
{
    // The list counts as raised only when the holder sits exactly on the raised frame and the two
    // frames differ. It is therefore false during an animation and always false for an assistant.
    return m_tableHolder && m_tableHolder->geometry() == m_tableRaisedFrame && m_tableOrigFrame != m_tableRaisedFrame;
}

// Only the rows on screen are drawn again: the list keeps its rows and heights.
void ChatMainViewController::showChatTable(bool show, bool animated)
{
    if (!m_tableHolder)
        return;
    // An animated raise runs only when m_hiddenBtn exists and is hidden, which is the case while
    // the keyboard is down. Otherwise the holder stays where it is, yet chatTableDidMove is still
    // told true.
    if (animated && show) {
        if (m_hiddenBtn && m_hiddenBtn->isHidden())
            animateHolderTo(m_tableRaisedFrame, {});
    } else if (animated) {
        animateHolderTo(m_tableOrigFrame, {});
    } else {
        // The running animation is stopped first so that it cannot overwrite the geometry set
        // next.
        m_holderAnimation.stop();
        m_tableHolder->setGeometry(show ? m_tableRaisedFrame : m_tableOrigFrame);
    }
    m_chatTable->viewport()->update();
    chatTableDidMove(show);
}

void ChatMainViewController::animateHolderTo(const QRect& frame, std::function<void()> done)
{
    // Starts from the current geometry, so a reversal halfway through continues from where the
    // holder is.
    const QRect from = m_tableHolder->geometry();
    m_holderAnimation = Animation::run(
        this, kRaiseMs, QEasingCurve::InOutQuad,
        [this, from, frame](qreal p) { m_tableHolder->setGeometry(interpolated(from, frame, p)); }, std::move(done));
}

void ChatMainViewController::hideChatTable()
{
    hideTheKeyboard();
    showChatTable(false, true);
}

void ChatMainViewController::hideTheKeyboard()
{
    if (m_chatControlPannel)
        m_chatControlPannel->hideKeyboard();
}

// The list lays out a row just inserted only when asked, so its range is brought up to date before the scroll
// starts from where the list stands; each step aims at the bottom as it is then.
void ChatMainViewController::scrollToBottomAnimated(bool animated)
{
    if (!m_chatTable || m_model->rowCount() == 0)
        return;
    m_scrollAnimation.stop();
    if (!animated) {
        m_chatTable->scrollToBottom();
        return;
    }
    // Lays out the rows first so that the scroll bar's maximum includes a row just inserted.
    m_chatTable->doItemsLayout();
    QScrollBar* bar = m_chatTable->verticalScrollBar();
    const int from = bar->value();
    m_scrollAnimation = Animation::run(this, kScrollMs, QEasingCurve::OutCubic,
        [bar, from](qreal p) { bar->setValue(int(std::lround(from + (bar->maximum() - from) * p))); });
}

void ChatMainViewController::placeTable(const QRect& holder, const QRect& table)
{
    m_tableHolder->setGeometry(holder);
    m_chatTable->setGeometry(table);
}

void ChatMainViewController::chatControlPannelKeyboardWillAppear(ChatControlView*, qreal height, double duration)
{
    // The holder height is the raised height minus the keyboard height; for a driver, 61 px are
    // added because the holder now starts at y 0. With a raised height of 312 and a 216 px
    // keyboard, h is 96, the holder is 157 px high and the list is 122 px high at y 35.
    const int h = m_tableRaisedFrame.height() - int(height);
    const int width = m_tableRaisedFrame.width();
    const QRect holder = m_isAssistant ? QRect(0, 0, width, h) : QRect(0, 0, width, h + 61);
    const QRect table = m_isAssistant ? QRect(0, 0, width, h) : QRect(0, 35, width, h + 61 - 35);
    const QRect holderFrom = m_tableHolder->geometry();
    const QRect tableFrom = m_chatTable->geometry();
    m_holderAnimation = Animation::run(this, qint64(duration * 1000), QEasingCurve::OutCubic,
        [=, this](qreal p) { placeTable(interpolated(holderFrom, holder, p), interpolated(tableFrom, table, p)); });
    // m_hiddenBtn covers the list area while the keyboard is up, and showChatTable uses its
    // visibility to decide whether a raise may animate.
    m_hiddenBtn->setGeometry(QRect(QPoint(0, 0), table.size()));
    m_hiddenBtn->show();
    m_hiddenBtn->raise();
    // Any earlier pending scroll is cancelled, so only one scroll runs, once the keyboard
    // animation has finished.
    Scheduler::instance()->cancel(m_scrollLater);
    m_scrollLater
        = Scheduler::instance()->singleShot(qint64(duration * 1000), this, [this] { scrollToBottomAnimated(true); });
}

void ChatMainViewController::chatControlPannelKeyboardWillDisAppear(ChatControlView*, double duration)
{
    const int width = m_tableRaisedFrame.width();
    const QRect table = m_isAssistant ? QRect(QPoint(0, 0), m_tableRaisedFrame.size())
                                      : QRect(0, 35, width, m_tableRaisedFrame.height() - 21);
    const QRect holderFrom = m_tableHolder->geometry();
    const QRect tableFrom = m_chatTable->geometry();
    // The holder returns to the raised frame, and the list is resized to its height for the raised
    // state.
    const QRect holder = m_tableRaisedFrame;
    m_holderAnimation = Animation::run(this, qint64(duration * 1000), QEasingCurve::OutCubic,
        [=, this](qreal p) { placeTable(interpolated(holderFrom, holder, p), interpolated(tableFrom, table, p)); });
    m_hiddenBtn->hide();
}

void ChatMainViewController::contentDidChange(bool inserted)
{
    // The delegate's picture cache is cleared on every change.
    m_itemDelegate->clearPictures();
    // Only insertions scroll to the newest message.
    if (inserted)
        scrollToBottomAnimated(true);
    updatePulseClock();
}

bool ChatMainViewController::visibleRowsNeedClock() const
{
    if (!m_chatTable || m_model->rowCount() == 0)
        return false;
    const QRect area = m_chatTable->viewport()->rect();
    // indexAt is invalid where no row lies under the point; the top then falls back to row 0 and
    // the bottom to the last row.
    const QModelIndex top = m_chatTable->indexAt(area.topLeft());
    const QModelIndex bottom = m_chatTable->indexAt(QPoint(0, area.bottom()));
    const int first = top.isValid() ? top.row() : 0;
    const int last = bottom.isValid() ? bottom.row() : m_model->rowCount() - 1;
    for (int row = first; row <= last; ++row) {
        const std::shared_ptr<ChatMessage> message = m_model->messageAt(row);
        // A row needs the clock while its clip is playing, or while its message is pending and was
        // not sent by the system.
        if (m_model->isPlaying(row)
            || (message && message->state() == ChatMessage::StatePending
                && message->msgside() != ChatMessage::SideSystem))
            return true;
    }
    return false;
}

// One clock for every visible row that moves: the pending pulse and the playing clip's icon.
void ChatMainViewController::updatePulseClock()
{
    Scheduler* scheduler = Scheduler::instance();
    // No clock runs before the screen has appeared.
    const bool needed = m_appeared && visibleRowsNeedClock();
    if (needed && !m_pulseTimer) {
        // Each tick redraws and then rechecks, so the timer cancels itself once no visible row
        // needs it.
        m_pulseTimer = scheduler->repeating(kPulseFrameMs, this, [this] {
            m_chatTable->viewport()->update();
            updatePulseClock();
        });
    } else if (!needed && m_pulseTimer) {
        scheduler->cancel(m_pulseTimer);
        m_pulseTimer = 0;
        // One last redraw leaves the rows in their resting state after the timer stops.
        m_chatTable->viewport()->update();
    }
}

} // namespace lantu
