#pragma once

#include <QString>

#include <memory>

namespace lantu {

class ChatMessage;
class HistroyList;
class StoreOperations;

// Writes long conversations into a store, with messages of every kind in turn: texts short and long,
// locations, voice clips, photos both ways (all showing one picture file) and system messages with
// buttons. The conversation benchmark and the start-up benchmark's memory probe open them.
class LongConversation final
{
public:
    LongConversation(StoreOperations* store, QString photoPath);

    // A conversation of count messages for the order, saved.
    std::shared_ptr<HistroyList> create(const QString& orderId, const QString& userId, int count);
    // The i-th message of the series added at the bottom (not saved).
    std::shared_ptr<ChatMessage> add(const std::shared_ptr<HistroyList>& row, int i);

    // The text of the i-th message.
    static QString textOf(int i);

private:
    StoreOperations* m_store;
    QString m_photoPath;
    double m_sortdate = 0;
};

} // namespace lantu
