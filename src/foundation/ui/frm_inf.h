#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Keeps a form's position between runs: placed on a form, it restores the
// position kept under "\Software\Qel\Inf\<program>\<form name>" (values "X"
// and "Y") when it is created, centring the form when none is kept or the
// kept one lies off the screen, and stores it whenever the form is hidden
// and when it is destroyed before its form.
class TFrmInf : public QObject {
    Q_OBJECT
public:
    explicit TFrmInf(QWidget *form);
    ~TFrmInf() override;

    // The form's key.
    QString RegKey() const;
    void StorePosition() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void RestorePosition();

    QPointer<QWidget> FForm;
};

// Centres the form on its screen.
void CenterForm(QWidget *form);
// Centres the form when its left or top is negative or it reaches beyond
// the screen's width or height.
void KeepFormOnScreen(QWidget *form);
