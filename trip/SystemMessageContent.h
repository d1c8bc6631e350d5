#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace lantu {

// A system message as the service pushed it and the store keeps it: the JSON text of an object with the
// notice "msg" and the buttons "action", each with its kind "type" (0 an answer to the service, 1 call a
// number, 2 write a text message to it; a number or a numeric text), "aid" (the answer's id, or the number;
// a text or a number) and "title". Other keys stay in the stored text and mean nothing here. Any thread.
struct SystemMessageContent
{
    enum ActionType { Answer = 0, Call = 1, TextMessage = 2, Unknown = -1 };

    struct Action
    {
        int type = Unknown;
        QString aid;
        QString title;
    };

    QString msg;
    // Whether the object has "action" at all (an empty list still counts: the row keeps room for buttons).
    bool hasActionKey = false;
    QList<Action> actions;

    // Nothing for text that is not a JSON object.
    static std::optional<SystemMessageContent> parse(const QString& json);
};

} // namespace lantu
