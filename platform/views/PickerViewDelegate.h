#pragma once

#include <QColor>
#include <QFont>
#include <QString>

namespace lantu {

class PickerView;

// One row of a picker wheel as it is drawn; the text sits in its wheel's column by the alignment.
struct PickerRow
{
    QString text;
    QColor color = Qt::black;
    QFont font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

// What a picker wheel asks of its owner: how many wheels and rows, how each row looks, and what it tells
// when the passenger has turned a wheel to a row. The row count is required; the rest is optional.
class PickerViewDelegate
{
public:
    virtual ~PickerViewDelegate() = default;

    virtual int numberOfComponentsInPickerView(PickerView* pickerView) = 0;
    virtual int pickerViewNumberOfRowsInComponent(PickerView* pickerView, int component) = 0;
    virtual PickerRow pickerViewRowForComponent(PickerView* pickerView, int row, int component);
    // The wheel came to rest on a row after the passenger turned it; never told for selectRow().
    virtual void pickerViewDidSelectRowInComponent(PickerView* pickerView, int row, int component)
    {
        Q_UNUSED(pickerView)
        Q_UNUSED(row)
        Q_UNUSED(component)
    }

protected:
    PickerViewDelegate() = default;
};

} // namespace lantu
