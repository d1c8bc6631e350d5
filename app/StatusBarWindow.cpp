/*
 * Draws the new-message banner as a child of the main window. The constructor lays out a black
 * panel, an icon and a white label at their shown places, and keeps the panel hidden until the
 * first notice. showNoticeMsgCount shows the panel, puts the icon and label at their parked places
 * below the strip and slides them up over kSlideMs. clearNotice stops that slide and parks them
 * again with an empty text. A filter on the window raises the banner again after each child is
 * added to it.
 */
#include "app/StatusBarWindow.h"

#include "platform/Localization.h"
#include "platform/Scheduler.h"
#include "platform/views/Font.h"
#include "platform/views/Image.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

#include <QChildEvent>

namespace lantu {

namespace {

QRect between(const QRect& from, const QRect& to, qreal progress)
{
    // Only the top-left moves and the size is the target's; e.g. kIconParked to kIconShown at
    // progress 0.5 gives top-left (0,12), 16 by 16.
    return { from.topLeft() + (to.topLeft() - from.topLeft()) * progress, to.size() };
}

} // namespace

StatusBarWindow::StatusBarWindow(const QRect& frame, QWidget* window)
    : QWidget(window)
    , m_pannelView(new QWidget(this))
    , m_iconView(new ImageView(Image::named(QStringLiteral("icon20")), m_pannelView))
    , m_labelView(new Label(m_pannelView))
{
    setGeometry(frame);
    // Clicks fall through to the screens under the banner.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The panel fills the banner in the banner's own coordinates.
    m_pannelView->setGeometry(rect());
    m_pannelView->setAutoFillBackground(true);
    QPalette colours = m_pannelView->palette();
    colours.setColor(QPalette::Window, Qt::black);
    m_pannelView->setPalette(colours);
    // Nothing here or in clearNotice hides the panel again once a notice has shown it.
    m_pannelView->hide();
    m_iconView->setGeometry(kIconShown);
    m_labelView->setGeometry(kLabelShown);
    m_labelView->setFont(Font::systemFontOfSize(12));
    m_labelView->setTextColor(Qt::white);
    if (window)
        window->installEventFilter(this);
    raise();
}

QString StatusBarWindow::noticeText(quint32 count)
{
    // Ten or more gives the capped text; 3 gives the two texts around "3".
    if (count >= 10)
        return Localization::text("您有9+条新消息");
    return QStringLiteral("%1%2%3").arg(Localization::text("您有")).arg(count).arg(Localization::text("条新消息"));
}

void StatusBarWindow::showNoticeMsgCount(const QString& notice, quint32 count)
{
    Q_UNUSED(notice)
    m_pannelView->show();
    m_iconView->setGeometry(kIconParked);
    m_labelView->setGeometry(kLabelParked);
    m_labelView->setText(noticeText(count));
    m_slide = Animation::run(this, kSlideMs, QEasingCurve::InOutQuad, [this](qreal progress) {
        m_iconView->setGeometry(between(kIconParked, kIconShown, progress));
        m_labelView->setGeometry(between(kLabelParked, kLabelShown, progress));
    });
}

void StatusBarWindow::clearNotice()
{
    // Stopping first keeps a slide still running from moving the parked views back up.
    m_slide.stop();
    m_iconView->setGeometry(kIconParked);
    m_labelView->setGeometry(kLabelParked);
    m_labelView->setText(QString());
}

void StatusBarWindow::enableWindow(bool enabled)
{
    setVisible(enabled);
}

// A screen added to the window later (a presented one) is raised above everything; the banner goes back on
// top once that is done.
bool StatusBarWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The banner's own addition is skipped, and the raise waits a turn of the event loop so it
    // comes after the new child is in place.
    if (watched == parent() && event->type() == QEvent::ChildAdded && static_cast<QChildEvent*>(event)->child() != this)
        Scheduler::instance()->singleShot(0, this, [this] { raise(); });
    return QWidget::eventFilter(watched, event);
}

} // namespace lantu
