#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// The maker's addresses, chosen here once: every link of the program that
// leads to the maker reads them here.

// The domain the maker's addresses stand under: reserved for examples, so
// that no default leads to a host somebody else holds.
QString MakerDomain();
// The maker's web site, with a trailing "/".
QString MakerSite();
// A page of the maker's site; Path has no leading "/".
QUrl MakerPage(const QString &Path);

// A support contact as the about box lists it: Caption (a text in braces)
// beside Shown, which opens Address.
struct MakerContact {
    QString Name; // the label's object name
    QString Caption;
    QString Shown;
    QUrl Address;
};
// The web site, the support forum, the messenger contact and the mail
// address, in this order.
QList<MakerContact> MakerContacts();
