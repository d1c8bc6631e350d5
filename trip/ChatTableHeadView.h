#pragma once

#include <QWidget>

namespace lantu {

// The driver card and payment header at the top of a driver's conversation. For now an empty area of its
// size: the card's contents come with the driver's details. Owned by the conversation screen; main thread.
class ChatTableHeadView final : public QWidget
{
    Q_OBJECT
public:
    explicit ChatTableHeadView(QWidget* parent = nullptr);
};

} // namespace lantu
