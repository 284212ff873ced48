#pragma once

#include "catalogue/id_lists.h"

#include <optional>

class QScrollArea;
class QWidget;

// The ID-list check boxes of the record editors over the catalogue data
// module's lists. The boxes belong to the form and are found again there by
// name, so a form holds one set a prefix.

// The records a kind offers, in the order the boxes show them.
QList<IdListRow> IdListRecords(IdListKind Kind);

// Creates the boxes of the list inside the scroll box and checks them.
void LoadIdListInScrollBox(QWidget *Form, QScrollArea *Box, IdListKind Kind, bool OfferAll, const QString &List);

// The list the form's boxes of that kind stand for.
QString IdListFromForm(const QWidget *Form, IdListKind Kind, const std::optional<QString> &AllMarker = {},
                       const std::optional<QString> &NoneMarker = {});
