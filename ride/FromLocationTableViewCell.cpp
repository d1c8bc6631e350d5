/*
 * Lays out an address-history row: the text label, a pin button over the row's right edge, and a
 * check picture that ignores taps above it. resizeEvent keeps the button and the picture pinned to
 * the right edge. A pin tap shows the asked-for picture and asks the delegate for the opposite of
 * m_isPin at the entry's index. m_isPin itself stays unchanged until the owner sets it.
 */
#include "ride/FromLocationTableViewCell.h"

#include "platform/views/Button.h"
#include "platform/views/Font.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

namespace lantu {

namespace {

// The check picture is a square with this side.
constexpr int kCheckSize = 23;
// The pin picture sits this far from the row's right edge.
constexpr int kCheckRightInset = 12;

} // namespace

FromLocationTableViewCell::FromLocationTableViewCell(const QString& reuseIdentifier, QWidget* parent)
    : TableViewCell(reuseIdentifier, parent)
{
    initViews();
}

void FromLocationTableViewCell::initViews()
{
    m_imgvHead = new ImageView(this);
    // The head picture starts with no size.
    m_imgvHead->setGeometry(0, 0, 0, 0);
    m_lbText = new Label(this);
    m_lbText->setGeometry(10, 5, 250, 25);
    m_lbText->setFont(Font::systemFontOfSize(15));
    m_lbText->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pinButton = new Button(this);
    // The keyboard stays with the text field while a row's pin is tapped.
    m_pinButton->setFocusPolicy(Qt::NoFocus);
    connect(m_pinButton, &Button::clicked, this, &FromLocationTableViewCell::btnPinClick);
    m_imgvCheck = new ImageView(this);
    // Taps on the picture fall through to the pin button beneath it.
    m_imgvCheck->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FromLocationTableViewCell::resizeEvent(QResizeEvent* event)
{
    TableViewCell::resizeEvent(event);
    // In a 320-point row the pin area covers x 260 to 320, and the 23-point check sits at x 285, y
    // 5.
    m_pinButton->setGeometry(width() - kPinAreaWidth, 0, kPinAreaWidth, height());
    m_imgvCheck->setGeometry(width() - kCheckRightInset - kCheckSize, 5, kCheckSize, kCheckSize);
}

void FromLocationTableViewCell::btnPinClick()
{
    // The entry is looked up by value in the stored copy of the list; the result is -1 when the
    // entry is not there.
    const int index = int(m_tableSource.indexOf(m_cellSource));
    // The picture flips even when the index or the delegate is missing and nobody is told.
    m_imgvCheck->setImage(Image::named(m_isPin ? kPinNormalImage : kPinSelectImage));
    // No index or no delegate means no report; the row keeps the flipped picture.
    if (index >= 0 && m_delePin)
        m_delePin->setPinIndex(!m_isPin, index);
}

} // namespace lantu
