/*
 * Builds a progress window whose bar runs from 0 to 100, so callers scale their work to that
 * range.
 */
#include "foundation/ui/progress_f.h"

#include "foundation/ui/frm_inf.h"
#include "foundation/ui/translate_form.h"

#include <QProgressBar>
#include <QVBoxLayout>

TProgressF::TProgressF(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("ProgressF"));
    setWindowTitle(QStringLiteral("{Расчет}"));
    resize(380, 60);
    Pr1 = new QProgressBar(this);
    Pr1->setObjectName(QStringLiteral("Pr1"));
    Pr1->setRange(0, 100);
    Pr1->setValue(0);
    Pr1->setTextVisible(false);
    Pr1->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: #0000ff; }"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Pr1);
    TranslateForm(this);
    // Centring reads the form's width and height, so it has to follow the resize.
    CenterForm(this);
}
