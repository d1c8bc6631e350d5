#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace lantu {

// Keeps a widget drawn over the siblings that come into its parent, or rise in it, after it: a message of
// the whole window stays in sight over whatever screen is put on top meanwhile. Alerts and action sheets
// still come over it, as they come over everything, also those already open when it starts. Owned by
// whoever placed the widget, for as long as the widget stays in that parent. Main thread only.
class StayOnTop final : public QObject
{
    Q_OBJECT
public:
    explicit StayOnTop(QWidget* widget);
    ~StayOnTop() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QObject* sibling);
    void scheduleRestack();
    void restack();

    QPointer<QWidget> m_widget;
    QPointer<QWidget> m_parent;
    bool m_pending = false;
};

} // namespace lantu
