#pragma once

class QWidget;

namespace lantu {

// What a phone view has and a QWidget lacks: an integer tag to find it by, an alpha that fades it and its
// children together, and a way to take it out of its parent without destroying it.
class View final
{
public:
    // Tags are 0 unless set.
    static void setTag(QWidget* view, int tag);
    static int tag(const QWidget* view);
    // The view itself or its first descendant (depth first, in child order) with the tag, or nothing.
    static QWidget* viewWithTag(QWidget* view, int tag);

    // 1 unless set; a view at 0 is still visible in the widget sense, it only paints nothing.
    static void setAlpha(QWidget* view, double alpha);
    static double alpha(const QWidget* view);

    // Hides the view and takes it out of its parent; the caller keeps or deletes it.
    static void removeFromSuperview(QWidget* view);

private:
    View() = delete;
};

} // namespace lantu
