#pragma once

#include <QDialog>

class QAction;
class QLabel;
class QMenuBar;
class QPushButton;

// The window of a working session until the orders window takes its place:
// who is logged in, to which server and database, and Exit, which ends the
// session. F1 opens the help's contents.
class TSessionStandInF : public QDialog {
    Q_OBJECT
public:
    explicit TSessionStandInF(QWidget *parent = nullptr);

    QLabel *UserLabel = nullptr;
    QLabel *ServerLabel = nullptr;
    QLabel *DatabaseLabel = nullptr;
    QPushButton *ExitButton = nullptr;

    // Lists the visible commands in a "{Сервис}" menu, which F10 or Alt
    // alone opens.
    void OfferCommands(const QList<QAction *> &Commands);
    QMenuBar *MenuBar() const { return FMenuBar; }

    // Esc and the close box end the session only when the user confirms.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void OpenMenu();

    QMenuBar *FMenuBar = nullptr;
    // Alt went down with no other key since.
    bool FAltAlone = false;
};
