#pragma once

#include "server/order_server_protocol.h"

#include <QList>
#include <QString>
#include <QStringList>

// The results of the orders the worker answered, one file each in a folder,
// kept from before their first post until the server that listed the order
// lists it no more and every server has taken it: an order listed again,
// also after the worker was stopped between its posts, is answered with the
// result it was given instead of being made again, and a server the stop
// left without its copy still gets it.
class DeliveredResults {
public:
    // A kept result and the servers (slots) that have not taken it yet.
    struct Kept {
        QString Guid;
        OrderServerForm Fields;
        QList<int> Owed;
    };

    // Folder with a trailing separator; made when the first result is kept.
    explicit DeliveredResults(QString Folder);

    // The result kept for the order listed by Slot; false when none is.
    bool Find(int Slot, const QString &Guid, Kept &Result) const;
    // Keeps the payload fields of the order listed by Slot, owed to both
    // servers; raises EFileError when they cannot be written.
    void Keep(int Slot, const QString &Guid, const OrderServerForm &Fields);
    // Notes that the server of slot Server has taken the result of the
    // order listed by Slot; raises EFileError when that cannot be written.
    void Taken(int Slot, const QString &Guid, int Server);
    // Forgets the results of orders of Slot that its list no longer has,
    // but for those still owed to another server: these are returned, and
    // stay until Drop.
    QList<Kept> Forget(int Slot, const QStringList &Listed);
    void Drop(int Slot, const QString &Guid);

private:
    static QString FileName(int Slot, const QString &Guid);
    bool Read(const QString &Name, Kept &Result) const;
    void Write(const QString &Name, const Kept &Result);

    QString FFolder;
};
