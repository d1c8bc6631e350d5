#pragma once

#include <QListView>
#include <QPointer>

namespace lantu {

// The conversation's message list. Part of it may lie under a view stacked above it (the input panel):
// its rows then end where that view begins, so that the last row scrolled to the bottom stands whole above
// it while the list keeps its frame. Follows its own moves and those of its parent and of the covering view;
// main thread only.
class ChatTableView final : public QListView
{
    Q_OBJECT
public:
    explicit ChatTableView(QWidget* parent = nullptr);

    void setCoveringView(QWidget* cover);
    // How many points at the list's bottom the covering view hides.
    int coveredHeight() const { return m_covered; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitAboveCover();

    QPointer<QWidget> m_cover;
    int m_covered = 0;
};

} // namespace lantu
