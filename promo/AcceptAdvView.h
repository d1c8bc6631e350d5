#pragma once

#include "platform/views/Label.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace lantu {

// The card that pops up over a conversation's map when a driver has accepted the order, carrying the
// advertisement handed over with the acceptance. For now it shows the advert's name and tip word and
// removes itself on a tap; its animation and the display counting come with the advertisement screens.
// Owned by the view it is added to; main thread only.
class AcceptAdvView final : public QWidget
{
    Q_OBJECT
public:
    explicit AcceptAdvView(const QRect& frame, QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(AcceptAdvView)

    // Fills the card; an empty name leaves it as built.
    void setAdvInfoWithWordWithAdvId(const QString& name, const QString& word, const QVariant& advId);
    Label* advName() const { return m_advName; }
    QVariant advId() const { return m_advId; }
    void setAdvId(const QVariant& advId) { m_advId = advId; }
    void hideView();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointer<Label> m_advName;
    QPointer<Label> m_advWord;
    QVariant m_advId;
};

} // namespace lantu
