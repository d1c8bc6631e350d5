#pragma once

#include <QWidget>

namespace lantu {

class Label;

// One row of a TableView: a white view with a text label, a separator line along its bottom and a grey or
// blue fill while selected. Subclasses add views of their own. The table owns its cells, also while they
// wait for reuse.
class TableViewCell : public QWidget
{
    Q_OBJECT
public:
    enum class SelectionStyle { None, Blue, Gray };

    explicit TableViewCell(const QString& reuseIdentifier = QString(), QWidget* parent = nullptr);

    QString reuseIdentifier() const { return m_reuseIdentifier; }
    // The label over the whole cell, 15 points in from the left; made on first use.
    Label* textLabel();
    SelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(SelectionStyle style) { m_selectionStyle = style; }
    bool isSelected() const { return m_selected; }
    virtual void setSelectedAnimated(bool selected, bool animated);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_reuseIdentifier;
    Label* m_textLabel = nullptr;
    SelectionStyle m_selectionStyle = SelectionStyle::Blue;
    bool m_selected = false;
};

} // namespace lantu
