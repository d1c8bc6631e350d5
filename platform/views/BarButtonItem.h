#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace lantu {

// An item of a navigation bar made of a view of its own. The item owns the view and deletes it when it
// goes; the bar shows the view while the item is on it.
class BarButtonItem final : public QObject
{
    Q_OBJECT
public:
    explicit BarButtonItem(QWidget* customView, QObject* parent = nullptr);
    ~BarButtonItem() override;

    QWidget* customView() const { return m_customView; }

private:
    QPointer<QWidget> m_customView;
};

} // namespace lantu
