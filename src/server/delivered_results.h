#pragma once

#include "server/order_server_protocol.h"

#include <QString>
#include <QStringList>

// The results of the orders the worker answered, one file each in a folder,
// kept from before their first post until the server that listed the order
// lists it no more: an order listed again, also after the worker was
// stopped between its posts, is answered with the result it was given
// instead of being made again.
class DeliveredResults {
public:
    // Folder with a trailing separator; made when the first result is kept.
    explicit DeliveredResults(QString Folder);

    // The payload fields kept for the order listed by Slot; false when none
    // are.
    bool Find(int Slot, const QString &Guid, OrderServerForm &Fields) const;
    // Keeps the payload fields of the order listed by Slot; raises EFileError
    // when they cannot be written.
    void Keep(int Slot, const QString &Guid, const OrderServerForm &Fields);
    // Forgets the results of orders of Slot that its list no longer has.
    void Forget(int Slot, const QStringList &Listed);

private:
    static QString FileName(int Slot, const QString &Guid);

    QString FFolder;
};
