#pragma once

#include <QDialog>

class QAction;
class QLabel;
class QPushButton;

// The window of a working session until the orders window takes its place:
// who is logged in, to which server and database, and Exit, which ends the
// session.
class TSessionStandInF : public QDialog {
    Q_OBJECT
public:
    explicit TSessionStandInF(QWidget *parent = nullptr);

    QLabel *UserLabel = nullptr;
    QLabel *ServerLabel = nullptr;
    QLabel *DatabaseLabel = nullptr;
    QPushButton *ExitButton = nullptr;

    // Lists the visible commands in a "{Сервис}" menu.
    void OfferCommands(const QList<QAction *> &Commands);
};
