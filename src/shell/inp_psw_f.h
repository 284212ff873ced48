#pragma once

#include "data/settings/access_passwords.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The password prompt "{Введите пароль}": a masked edit with, above it, the
// caller's text when there is one, and OK and Cancel under it. Enter (OK)
// tries the text, Escape (Cancel) closes. A wrong text leaves the prompt open
// without a word.
class TInpPsw : public QDialog {
    Q_OBJECT
public:
    explicit TInpPsw(QWidget *parent = nullptr);

    // Shows Caption on the top panel (hidden when empty); Accept judges each
    // entered text.
    void Prepare(int Index, const QString &Caption, std::function<bool(const QString &)> Accept);

    QWidget *Panel2 = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *MaskEditN = nullptr;
    QPushButton *BitBtn1 = nullptr; // OK
    QPushButton *BitBtn2 = nullptr; // Cancel

    // Enter: the OK test.
    void BitBtn1Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::function<bool(const QString &)> FAccept;
};

// The prompt behind CheckAccessPassword.
class InpPswPrompt : public AccessPasswordPrompt {
public:
    bool Ask(int Index, const QString &Caption, const std::function<bool(const QString &)> &Accept) override;
};
